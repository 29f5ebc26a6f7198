#pragma once

// The application the program runs in: its windows by label, the tray icon,
// the facilities, and the page calls of all windows, delivered to the
// program with the calling window's label and the frame's origin as the
// engine reports it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/win32/backend_window.h"
#include "platform/win32/desktop/tray_icon.h"

namespace tavoru::win32 {

class BackendApp : public platform::App {
 public:
  BackendApp(const platform::Program& program, std::vector<std::string> arguments,
             webview2::ComPtr<ICoreWebView2Environment> environment);
  ~BackendApp() override;

  const std::vector<std::string>& arguments() const override { return arguments_; }
  std::shared_ptr<platform::Window> window(std::string_view label) override;
  base::Result<std::shared_ptr<platform::Window>> build_window(platform::WindowSettings settings) override;
  std::optional<platform::Monitor> primary_monitor() override;
  std::vector<platform::Monitor> monitors() override;
  base::Status build_tray(platform::TraySettings settings) override;
  base::Status notify(const std::string& title, const std::string& body) override;
  base::Status open_url(const std::string& url) override;
  base::Status enable_launch_at_login() override;
  base::Result<std::filesystem::path> app_data_dir() override;
  base::Result<std::filesystem::path> download_dir() override;
  void run_later(std::chrono::milliseconds delay, std::function<void()> task) override;
  // This backend cannot tell yet when the network comes back: the handler
  // is kept and never called, as the seam allows.
  void on_network_available(std::function<void()> handler) override;
  void exit(int code) override;

  // Closes the windows and removes the tray icon, in that order reversed:
  // the icon goes first, as users see it.
  void tear_down();

 private:
  BackendWindow::Owner owner_for_windows();
  void open_popup(webview2::ComPtr<ICoreWebView2NewWindowRequestedEventArgs> request,
                  const platform::NewWindowHandler& decide, const platform::PageHandlers& page);
  void deliver(webview2::FrameCall call, const std::string& label);

  const platform::Program& program_;
  std::vector<std::string> arguments_;
  webview2::ComPtr<ICoreWebView2Environment> environment_;
  std::map<std::string, std::shared_ptr<BackendWindow>, std::less<>> windows_;
  std::unique_ptr<TrayIcon> tray_;
  std::string dialog_secret_;
  unsigned popups_opened_ = 0;
  std::vector<std::function<void()>> network_handlers_;
};

}  // namespace tavoru::win32

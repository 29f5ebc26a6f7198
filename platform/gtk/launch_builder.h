#pragma once

// The application builder the process entry hands to the program. It settles
// the single-instance question first, with nothing but GLib loaded, and only
// then loads the backend module and passes every registration on to it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"

namespace tavoru::gtk {

class LaunchBuilder final : public platform::ApplicationBuilder {
 public:
  // `arguments`: the process's command line, program path first.
  explicit LaunchBuilder(std::vector<std::string> arguments);
  ~LaunchBuilder() override;

  void add_single_instance(platform::SecondInstanceCallback on_second_instance) override;
  void add_launch_at_login(platform::LaunchAtLoginSettings settings) override;
  void add_notifications() override;
  void add_url_opener() override;
  void set_page_call_handler(platform::PageCallHandler handler) override;
  void set_setup_hook(platform::SetupHook hook) override;
  platform::Status build(platform::AppConfiguration configuration) override;
  int run() override;

 private:
  std::vector<std::string> arguments_;
  bool single_instance_ = false;
  // Replayed on the backend's builder in the order they were made.
  std::vector<std::function<void(platform::ApplicationBuilder&)>> registrations_;
  std::unique_ptr<platform::ApplicationBuilder> backend_;
};

}  // namespace tavoru::gtk

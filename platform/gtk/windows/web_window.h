#pragma once

// A top-level GTK window holding one web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gtk/windows/first_frame_stage.h"
#include "platform/gtk/windows/last_frame.h"
#include "platform/gtk/windows/fresh_page_drawing.h"
#include "platform/gtk/windows/layer_drag.h"
#include "platform/gtk/engine/download_watch.h"
#include "platform/gtk/engine/page_load_watch.h"
#include "platform/gtk/engine/page_permissions.h"
#include "platform/gtk/engine/page_watch.h"

namespace tavoru::gtk {

// What a window needs from the application that owns it.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // A page of `opener` asked for a window the program allowed: returns the
  // new, still hidden, view (in its own window) or null.
  virtual WebKitWebView* open_popup(WebKitWebView* opener, const platform::NewWindowHandler& on_new_window,
                                    const platform::PageHandlers& page) = 0;
  // The secret behind which the page script tags dialog messages.
  virtual const std::string& dialog_secret() const = 0;
  // The native window is gone; the host lets go of the window.
  virtual void window_destroyed(const std::string& label) = 0;
};

class WebWindow final : public platform::Window, public std::enable_shared_from_this<WebWindow> {
 public:
  enum class Kind { Program, Popup };

  // Takes `view` (a new, floating web view) into a new top-level window.
  static std::shared_ptr<WebWindow> create(WindowHost& host, WebKitWebView* view, platform::WindowSettings settings,
                                           Kind kind);
  ~WebWindow() override;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  const std::string& label() const override { return settings_.label; }
  base::Status show() override;
  base::Status hide() override;
  base::Status unminimize() override;
  base::Status minimize() override;
  base::Status set_focus() override;
  base::Result<bool> is_visible() override;
  base::Result<platform::PhysicalPosition> outer_position() override;
  base::Result<double> scale_factor() override;
  base::Status navigate(const std::string& url) override;
  base::Status eval(const std::string& script) override;
  base::Status show_error_page(const std::string& html) override;
  void add_event_listener(platform::WindowEventListener listener) override;
  base::Status attach_to_desktop() override;

  WebKitWebView* view() const { return view_; }
  // A download the window's page started.
  void take_download(WebKitDownload* download);
  Kind kind() const { return kind_; }
  bool own_page_process() const { return settings_.own_page_process; }
  // Destroys the native window now (application teardown).
  void destroy();

 private:
  WebWindow(WindowHost& host, WebKitWebView* view, platform::WindowSettings settings, Kind kind);
  void build();
  void place();
  // The position asked for, in the desktop's logical pixels.
  GdkPoint requested_corner() const;
  platform::PhysicalPosition current_position() const;
  // Tells the listeners when the window's corner is no longer where it was.
  void notice_move();
  void emit(platform::WindowEvent& event);

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_first_map(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static void on_ready_to_show(WebKitWebView*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  // A pop-up has no title of the program's: it shows its page's.
  static void on_page_title(GObject*, GParamSpec*, gpointer self);
  static void on_zoom_level(GObject*, GParamSpec*, gpointer self);
  static gboolean on_draw_transparent(GtkWidget*, cairo_t* cr, gpointer);

  WindowHost& host_;
  platform::WindowSettings settings_;
  Kind kind_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::vector<platform::WindowEventListener> listeners_;
  std::unique_ptr<PageLoadWatch> page_loads_;
  std::unique_ptr<LayerDrag> layer_drag_;
  std::unique_ptr<FreshPageDrawing> fresh_drawing_;  // see fresh_page_drawing.h
  platform::PhysicalPosition last_position_;
  bool shown_anew_ = false;  // show() mapped the hidden window; the next focus need not map it again
  std::unique_ptr<PageWatch> watch_;
  std::unique_ptr<DownloadWatch> downloads_;
  std::unique_ptr<PagePermissions> permissions_;
  std::unique_ptr<LastFrame> last_frame_;  // a program window's frame while it is hidden
  // While a hidden window's page is drawn offscreen; it fills last_frame_, so it
  // goes first (declared after it, and reset before it).
  std::unique_ptr<FirstFrameStage> first_frame_;
};

}  // namespace tavoru::gtk

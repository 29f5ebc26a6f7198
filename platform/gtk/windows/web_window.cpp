#include "platform/gtk/windows/web_window.h"

#include <gtk-layer-shell/gtk-layer-shell.h>

#include <cmath>
#include <string>
#include <utility>

#include "platform/gtk/windows/browser_keys.h"
#include "platform/gtk/support/callback_guard.h"
#include "platform/gtk/windows/desktop_layer.h"
#include "platform/gtk/windows/hidden_drawing.h"
#include "platform/gtk/windows/window_activation.h"
#include "platform/gtk/support/startup_timeline.h"

namespace tavoru::gtk {

namespace {

int pixels(double logical) { return static_cast<int>(std::lround(logical)); }

base::Status gone() { return base::Status::failure("the window no longer exists"); }

// What a compositor's rules find a desktop-layer window by: the program's
// name and the window's label ("tavoru-widgets").
std::string layer_surface_name(const std::string& label) {
  const char* program = g_get_prgname();
  return program ? std::string(program) + "-" + label : label;
}

// Moves the window so that a frame of `width` by `height` (a window's
// position is its frame's corner) sits in the middle of the primary monitor.
void centre_on_primary(GtkWindow* window, int width, int height) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor_at_point(display, 0, 0);
  if (!monitor) return;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

// Answering the engine's menu signal as handled keeps the menu from showing.
gboolean no_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

}  // namespace

std::shared_ptr<WebWindow> WebWindow::create(WindowHost& host, WebKitWebView* view, platform::WindowSettings settings,
                                             Kind kind) {
  std::shared_ptr<WebWindow> window(new WebWindow(host, view, std::move(settings), kind));
  window->build();
  return window;
}

WebWindow::WebWindow(WindowHost& host, WebKitWebView* view, platform::WindowSettings settings, Kind kind)
    : host_(host), settings_(std::move(settings)), kind_(kind), view_(view) {}

WebWindow::~WebWindow() {
  permissions_.reset();
  downloads_.reset();
  watch_.reset();
  first_frame_.reset();
  last_frame_.reset();
  if (!window_) return;
  fresh_drawing_.reset();
  layer_drag_.reset();
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void WebWindow::build() {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWidget* widget = GTK_WIDGET(window_);
  gtk_window_set_title(window_, settings_.title.c_str());
  gtk_window_set_decorated(window_, settings_.decorations);
  gtk_window_set_resizable(window_, settings_.resizable);
  gtk_window_set_skip_taskbar_hint(window_, settings_.skip_taskbar);
  gtk_window_set_skip_pager_hint(window_, settings_.skip_taskbar);
  gtk_window_set_keep_below(window_, settings_.always_on_bottom);
  gtk_window_set_focus_on_map(window_, settings_.focused);
  // Without decorations GTK draws no frame and so no shadow; with them the
  // window manager draws the frame. Either way there is no shadow of ours.

  if (settings_.transparent) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) gtk_widget_set_visual(widget, rgba);
    gtk_widget_set_app_paintable(widget, TRUE);
    g_signal_connect(widget, "draw", G_CALLBACK(on_draw_transparent), nullptr);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
    if (engine_may_draw_without_compositing(view_)) {
      // A picture is an answer from the page's thread: the hang watch need
      // not ask while pictures come.
      fresh_drawing_ = std::make_unique<FreshPageDrawing>(view_, [this] {
        if (watch_) watch_->page_answered();
      });
    }
  }

  const int width = pixels(settings_.inner_size.width);
  const int height = pixels(settings_.inner_size.height);
  if (settings_.resizable) {
    gtk_window_set_default_size(window_, width, height);
    if (settings_.min_inner_size) {
      gtk_widget_set_size_request(GTK_WIDGET(view_), pixels(settings_.min_inner_size->width),
                                  pixels(settings_.min_inner_size->height));
    }
  } else {
    // A fixed-size window takes the size its content asks for.
    gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  }

  const HiddenDrawing drawing = hidden_drawing(kind_ == Kind::Program, settings_);
  if (drawing != HiddenDrawing::None) last_frame_ = std::make_unique<LastFrame>(window_);
  if (drawing == HiddenDrawing::FirstFrameOffscreen) {
    first_frame_ = std::make_unique<FirstFrameStage>(view_, GTK_CONTAINER(window_), *last_frame_, width, height);
  } else {
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  }
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), this);
  if (settings_.browser_keys) g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key_press), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  // The page opens at the zoom it was given; what the user sets from then on
  // is reported.
  if (settings_.zoom != 1.0) webkit_web_view_set_zoom_level(view_, settings_.zoom);
  if (settings_.on_zoom_changed) g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(on_zoom_level), this);
  // The engine would drop a window.open() made without the user's gesture
  // before asking; the handler gets each one, with its gesture or none.
  if (settings_.on_new_window) {
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view_), TRUE);
  }
  if (!settings_.context_menu) g_signal_connect(view_, "context-menu", G_CALLBACK(no_context_menu), nullptr);
  if (kind_ == Kind::Popup) {
    g_signal_connect(view_, "ready-to-show", G_CALLBACK(on_ready_to_show), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(on_page_title), this);
  }

  if (settings_.on_page_load) {
    page_loads_ = std::make_unique<PageLoadWatch>(view_, [this](const platform::PageLoad& load) {
      const auto keep_alive = shared_from_this();
      settings_.on_page_load(*this, load);
    });
  }

  if (settings_.always_on_bottom) prepare_desktop_layer(window_, requested_corner(), layer_surface_name(settings_.label));
  if (gtk_layer_is_layer_window(window_)) {
    layer_drag_ = std::make_unique<LayerDrag>(window_, GTK_WIDGET(view_), [this] { notice_move(); });
  } else {
    place();
  }
  gtk_widget_show(GTK_WIDGET(view_));
  if (settings_.focused) gtk_widget_grab_focus(GTK_WIDGET(view_));
  if (settings_.visible) gtk_widget_show(widget);
  last_position_ = current_position();
  watch_ = std::make_unique<PageWatch>(view_, window_, settings_.page, host_.dialog_secret());
  permissions_ = std::make_unique<PagePermissions>(view_, settings_.page.on_permission);
  downloads_ = std::make_unique<DownloadWatch>(view_, settings_.page, [this](const std::string& url) {
    return watch_ ? watch_->gesture_for(url) : std::nullopt;
  });
  if (!settings_.url.empty()) {
    mark_startup("load:" + settings_.label);
    watch_->expect_program_load(settings_.url);
    webkit_web_view_load_uri(view_, settings_.url.c_str());
  }
}

void WebWindow::place() {
  if (settings_.position) {
    const GdkPoint corner = requested_corner();
    gtk_window_move(window_, corner.x, corner.y);
    return;
  }
  if (!settings_.centered) return;
  centre_on_primary(window_, pixels(settings_.inner_size.width), pixels(settings_.inner_size.height));
  // The frame the window manager adds is known once the window is mapped;
  // the window is centred again then, frame included.
  g_signal_connect(GTK_WIDGET(window_), "map-event", G_CALLBACK(on_first_map), this);
}

gboolean WebWindow::on_first_map(GtkWidget* widget, GdkEvent*, gpointer self) {
  guard_callback("window mapped", [&] {
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(on_first_map), self);
    GdkWindow* native = gtk_widget_get_window(widget);
    if (!native) return;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(native, &frame);
    centre_on_primary(GTK_WINDOW(widget), frame.width, frame.height);
  });
  return FALSE;
}

GdkPoint WebWindow::requested_corner() const {
  if (!settings_.position) return {0, 0};
  return {pixels(settings_.position->x), pixels(settings_.position->y)};
}

platform::PhysicalPosition WebWindow::current_position() const {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  if (const auto corner = layer_surface_corner(window_)) return {corner->x * scale, corner->y * scale};
  int x = 0;
  int y = 0;
  gtk_window_get_position(window_, &x, &y);
  return {x * scale, y * scale};
}

void WebWindow::notice_move() {
  const platform::PhysicalPosition now = current_position();
  if (now.x == last_position_.x && now.y == last_position_.y) return;
  last_position_ = now;
  platform::WindowEvent event(platform::WindowEventKind::Moved);
  emit(event);
}

void WebWindow::emit(platform::WindowEvent& event) {
  // A listener may add listeners or let go of the window.
  const auto keep_alive = shared_from_this();
  const auto listeners = listeners_;
  for (const auto& listener : listeners) {
    guard_callback("window event", [&] { listener(*this, event); });
  }
}

void WebWindow::take_download(WebKitDownload* download) {
  if (downloads_) {
    downloads_->take(download);
  } else {
    webkit_download_cancel(download);
  }
}

void WebWindow::destroy() {
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

base::Status WebWindow::show() {
  if (!window_) return gone();
  if (first_frame_) {
    first_frame_->finish();
    first_frame_.reset();
  }
  const bool hidden = !gtk_widget_get_visible(GTK_WIDGET(window_));
  if (last_frame_ && hidden) last_frame_->release_after_draw();
  if (hidden) shown_anew_ = true;
  gtk_widget_show(GTK_WIDGET(window_));
  return base::Status::success();
}

base::Status WebWindow::hide() {
  if (!window_) return gone();
  if (last_frame_) last_frame_->keep_current();
  shown_anew_ = false;
  gtk_widget_hide(GTK_WIDGET(window_));
  return base::Status::success();
}

base::Status WebWindow::unminimize() {
  if (!window_) return gone();
  gtk_window_deiconify(window_);
  return base::Status::success();
}

base::Status WebWindow::minimize() {
  if (!window_) return gone();
  gtk_window_iconify(window_);
  // A hidden window is mapped minimised.
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) {
    base::Status shown = show();
    shown_anew_ = false;
    return shown;
  }
  return base::Status::success();
}

base::Status WebWindow::set_focus() {
  if (!window_) return gone();
  activate_window(window_, std::exchange(shown_anew_, false));
  if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_));
  return base::Status::success();
}

base::Result<bool> WebWindow::is_visible() {
  if (!window_) return base::Result<bool>::failure(gone().error());
  return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window_)));
}

base::Result<platform::PhysicalPosition> WebWindow::outer_position() {
  if (!window_) return base::Result<platform::PhysicalPosition>::failure(gone().error());
  return current_position();
}

base::Result<double> WebWindow::scale_factor() {
  if (!window_) return base::Result<double>::failure(gone().error());
  return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

base::Status WebWindow::navigate(const std::string& url) {
  if (!view_) return gone();
  if (watch_) watch_->expect_program_load(url);
  webkit_web_view_load_uri(view_, url.c_str());
  return base::Status::success();
}

base::Status WebWindow::eval(const std::string& script) {
  if (!view_) return gone();
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return base::Status::success();
}

base::Status WebWindow::show_error_page(const std::string& html) {
  if (!page_loads_) return base::Status::failure("the window reports no page loads");
  return page_loads_->show_error_page(html);
}

void WebWindow::add_event_listener(platform::WindowEventListener listener) {
  if (listener) listeners_.push_back(std::move(listener));
}

base::Status WebWindow::attach_to_desktop() {
  if (!window_) return gone();
  return attach_to_desktop_layer(window_);
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  bool cancelled = false;
  guard_callback("close request", [&] {
    platform::WindowEvent event(platform::WindowEventKind::CloseRequested);
    static_cast<WebWindow*>(self)->emit(event);
    cancelled = event.close_cancelled();
  });
  return cancelled ? TRUE : FALSE;
}

gboolean WebWindow::on_configure(GtkWidget*, GdkEvent*, gpointer self) {
  guard_callback("window moved", [&] { static_cast<WebWindow*>(self)->notice_move(); });
  return FALSE;
}

gboolean WebWindow::on_key_press(GtkWidget*, GdkEventKey* event, gpointer self) {
  bool handled = false;
  guard_callback("key press", [&] {
    auto& window = *static_cast<WebWindow*>(self);
    if (!window.view_) return;
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    const auto key = browser_key({event->keyval, (modifiers & GDK_CONTROL_MASK) != 0, (modifiers & GDK_MOD1_MASK) != 0});
    if (!key) return;
    handled = true;
    const double zoom = webkit_web_view_get_zoom_level(window.view_);
    switch (*key) {
      case BrowserKey::ZoomIn:
        webkit_web_view_set_zoom_level(window.view_, next_zoom_level(zoom, true));
        return;
      case BrowserKey::ZoomOut:
        webkit_web_view_set_zoom_level(window.view_, next_zoom_level(zoom, false));
        return;
      case BrowserKey::ZoomReset:
        webkit_web_view_set_zoom_level(window.view_, 1.0);
        return;
      case BrowserKey::Reload:
        webkit_web_view_reload(window.view_);
        return;
    }
  });
  return handled ? TRUE : FALSE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  guard_callback("window destroyed", [&] {
    auto& window = *static_cast<WebWindow*>(self);
    const auto keep_alive = window.shared_from_this();
    window.permissions_.reset();
    window.downloads_.reset();
    window.watch_.reset();
    window.first_frame_.reset();
    window.last_frame_.reset();
    // The view may outlive its window (a reference held elsewhere); its
    // signals must not reach this object once the host has let go of it.
    if (window.view_) g_signal_handlers_disconnect_by_data(window.view_, &window);
    if (window.page_loads_) window.page_loads_->forget_view();
    window.layer_drag_.reset();
    window.fresh_drawing_.reset();
    window.window_ = nullptr;
    window.view_ = nullptr;
    window.host_.window_destroyed(window.settings_.label);
  });
}

GtkWidget* WebWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self) {
  GtkWidget* created = nullptr;
  guard_callback("new window request", [&] {
    auto& window = *static_cast<WebWindow*>(self);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const auto& decide = window.settings_.on_new_window;
    const platform::UserGesture gesture =
        window.watch_ ? window.watch_->gesture_if(webkit_navigation_action_is_user_gesture(action)) : std::nullopt;
    // The engine puts the asking document on the request as its Referer.
    if (decide && decide({uri ? uri : "", gesture, referrer_of(request)}) == platform::NewWindowDecision::Deny) return;
    created = GTK_WIDGET(window.host_.open_popup(view, decide, window.settings_.page));
  });
  return created;
}

void WebWindow::on_ready_to_show(WebKitWebView* view, gpointer self) {
  guard_callback("pop-up ready", [&] {
    auto& window = *static_cast<WebWindow*>(self);
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    if (geometry.width > 0 && geometry.height > 0) gtk_window_resize(window.window_, geometry.width, geometry.height);
    activate_window(window.window_, true);
  });
}

void WebWindow::on_view_close(WebKitWebView*, gpointer self) {
  guard_callback("pop-up closed", [&] { static_cast<WebWindow*>(self)->destroy(); });
}

void WebWindow::on_page_title(GObject*, GParamSpec*, gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  const char* title = window.view_ ? webkit_web_view_get_title(window.view_) : nullptr;
  if (window.window_) gtk_window_set_title(window.window_, title ? title : "");
}

void WebWindow::on_zoom_level(GObject*, GParamSpec*, gpointer self) {
  guard_callback("zoom changed", [&] {
    auto& window = *static_cast<WebWindow*>(self);
    if (window.view_) window.settings_.on_zoom_changed(webkit_web_view_get_zoom_level(window.view_));
  });
}

gboolean WebWindow::on_draw_transparent(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  return FALSE;
}

}  // namespace tavoru::gtk

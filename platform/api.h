#pragma once

// The desktop web-view framework the program is written against. A backend
// (GTK + WebKitGTK on Linux, Win32 on Windows) implements these interfaces;
// the program never talks to a toolkit directly. Product rules (texts,
// limits, file names, permissions) live in the program, never in a backend.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tavoru::platform {

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Monitor {
  PhysicalPosition position;  // top-left corner on the virtual screen
  PhysicalSize size;
  double scale_factor = 1.0;
};

// RGBA pixels, row by row, no padding.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// ---------------------------------------------------------------- windows

enum class NewWindowDecision { Allow, Deny };

// Called for every request of a page to open a new window (target=_blank
// links, window.open). `url` is the requested address as the engine parsed it.
using NewWindowHandler = std::function<NewWindowDecision(const std::string& url)>;

// How a load of the window's page ended. Only the page itself counts (not
// its frames), and a load that was cancelled or turned into a download is
// none of these.
enum class PageLoadOutcome { Loaded, Unreachable, Insecure };  // Insecure: the certificate did not verify

struct PageLoad {
  PageLoadOutcome outcome = PageLoadOutcome::Loaded;
  std::string url;  // the address that loaded or failed
};

class Window;
using PageLoadListener = std::function<void(Window& window, const PageLoad& load)>;

struct WindowSettings {
  std::string label;
  std::string url;  // absolute URL of the page to load
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalPosition> position;  // outer top-left corner
  bool centered = false;                    // on the primary monitor
  bool visible = true;
  bool decorations = true;
  bool resizable = true;
  bool shadow = true;
  bool transparent = false;  // window and web view
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool focused = true;  // false: shown without activation, view takes no focus
  bool browser_keys = false;  // zoom (Ctrl +, Ctrl -, Ctrl 0) and reload (F5, Ctrl R) as in a browser
  NewWindowHandler on_new_window;  // empty: the engine's default
  // With a listener, a failed load shows nothing of the engine's own (no
  // error text, no way to accept a bad certificate): the window keeps what
  // it showed, and the listener decides.
  PageLoadListener on_page_load;
};

enum class WindowEventKind { Moved, CloseRequested, Other };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind, PhysicalPosition moved_to = {})
      : kind_(kind), moved_to_(moved_to) {}

  WindowEventKind kind() const { return kind_; }
  // The position a Moved event reports; the program reads the window instead.
  PhysicalPosition moved_to() const { return moved_to_; }

  // Keeps a close request from destroying the window.
  void cancel_close() { close_cancelled_ = true; }
  bool close_cancelled() const { return close_cancelled_; }

 private:
  WindowEventKind kind_;
  PhysicalPosition moved_to_;
  bool close_cancelled_ = false;
};

using WindowEventListener = std::function<void(Window& window, WindowEvent& event)>;

class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<double> scale_factor() = 0;

  // Starts loading `url`; does not wait for the load.
  virtual Status navigate(const std::string& url) = 0;
  // Runs `script` in the page; does not wait for it and discards its value.
  virtual Status eval(const std::string& script) = 0;
  // Shows `html` in place of the page whose load just failed; reloading it
  // (a script's location.reload(), F5) tries the failed address again. Its
  // own load is not reported to the page-load listener.
  virtual Status show_error_page(const std::string& html) = 0;

  virtual void add_event_listener(WindowEventListener listener) = 0;

  // Ties the window to the desktop's wallpaper layer (above the wallpaper,
  // below ordinary windows). Fails when the window has no native handle.
  virtual Status attach_to_desktop() = 0;
};

// ---------------------------------------------------------------- tray

struct MenuEntry {
  std::string id;
  std::string text;
  bool enabled = true;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  Kind kind = Kind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

struct TraySettings {
  std::string id;
  std::string tooltip;
  std::optional<Image> icon;
  std::vector<MenuEntry> menu;
  bool menu_on_left_click = true;
  std::function<void(const std::string& entry_id)> on_menu;
  std::function<void(const TrayIconEvent& event)> on_icon_event;
};

// ---------------------------------------------------------------- the app

class App {
 public:
  virtual ~App() = default;

  // The process's command line, program path first.
  virtual const std::vector<std::string>& arguments() const = 0;

  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  virtual Result<std::shared_ptr<Window>> build_window(WindowSettings settings) = 0;

  virtual std::optional<Monitor> primary_monitor() = 0;
  virtual std::vector<Monitor> monitors() = 0;
  virtual std::optional<Image> default_window_icon() = 0;

  // The item appears once the desktop can show it (a session bus that comes
  // up later included); fails when the desktop refuses it.
  virtual Status build_tray(TraySettings settings) = 0;

  // Facilities registered at assembly.
  virtual Status notify(const std::string& title, const std::string& body) = 0;
  // Hands `url` to the system's default handler; the error describes why not.
  virtual Status open_url(const std::string& url) = 0;
  virtual Status enable_launch_at_login() = 0;

  // The per-user application data directory (not created here).
  virtual Result<std::filesystem::path> app_data_dir() = 0;

  // Runs `task` once on the event loop after `delay`.
  virtual void run_later(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Calls `handler` each time the system says the network has become
  // available; never for as long as the process runs, where it cannot tell.
  virtual void on_network_available(std::function<void()> handler) = 0;

  // Ends the event loop; the process exits with `code` after teardown.
  virtual void exit(int code) = 0;
};

// ---------------------------------------------------------------- page calls

// Where a page call came from, as the web engine reports it: never taken from
// anything the page sends.
struct CallerFrame {
  bool local_content = false;  // the program's own local page
  std::string origin;          // serialized origin ("https://host[:port]"), "null" or empty
};

struct PageCallArguments {
  bool raw_bytes = false;  // the page passed a byte buffer instead of an object
  std::string json;        // the argument object as JSON text when !raw_bytes
};

struct PageReply {
  bool ok = true;
  std::string json;  // the fulfilment value or the rejection value, as JSON text
};

struct PageCall {
  std::string command;
  PageCallArguments arguments;
  std::string window_label;
  CallerFrame caller;
  std::function<void(PageReply)> reply;  // one shot
};

using PageCallHandler = std::function<void(App& app, PageCall call)>;

// What a backend checks before it reads a call's body, so that a page cannot
// make it buffer what the program would refuse anyway.
struct PageCallIntake {
  // Given the call without arguments and reply: the refusal to send at once,
  // or nothing to read the body and deliver the call.
  std::function<std::optional<PageReply>(const PageCall& call)> screen;
  // A body longer than this is not read further; the call is answered with
  // `over_limit` and never delivered. Zero: no limit.
  std::size_t max_body_bytes = 0;
  std::function<PageReply(const PageCall& call)> over_limit;
};

// ---------------------------------------------------------------- assembly

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

struct LocalAsset {
  std::string mime_type;
  std::string_view bytes;
};

struct AppConfiguration {
  Identity identity;
  // The program's local content: a path such as "/index.html" to its asset.
  std::function<std::optional<LocalAsset>(std::string_view path)> local_content;
  PageCallIntake page_call_intake;
};

using SecondInstanceCallback =
    std::function<void(App& app, const std::vector<std::string>& arguments, const std::string& working_directory)>;
using SetupHook = std::function<Status(App& app)>;

struct LaunchAtLoginSettings {
  std::string name;
  std::vector<std::string> arguments;  // passed after the executable's path
};

// Puts the application together. Plug-ins initialise in the order they were
// added, when build() runs.
class ApplicationBuilder {
 public:
  virtual ~ApplicationBuilder() = default;

  virtual void add_single_instance(SecondInstanceCallback on_second_instance) = 0;
  virtual void add_launch_at_login(LaunchAtLoginSettings settings) = 0;
  virtual void add_notifications() = 0;
  virtual void add_url_opener() = 0;
  virtual void set_page_call_handler(PageCallHandler handler) = 0;
  virtual void set_setup_hook(SetupHook hook) = 0;

  // Creates the event loop and initialises the plug-ins. A later start of the
  // program hands over to the running instance and ends the process in here.
  virtual Status build(AppConfiguration configuration) = 0;
  // Runs the event loop; the setup hook runs once when it is ready. Returns
  // the exit code the application asked for.
  virtual int run() = 0;
};

}  // namespace tavoru::platform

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

#include "base/identity.h"
#include "base/result.h"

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

// ---------------------------------------------------------------- windows

enum class NewWindowDecision { Allow, Deny };

// A click or key press of the user in one of the program's windows, numbered
// across the application in the order they came. What a page does in answer
// to one carries its number; nothing when the user took no part.
using UserGesture = std::optional<std::uint64_t>;

// Who started what a page asks for, as far as the engine tells: the address,
// or only the origin, of the asking document. Engines name it from the
// document itself (a request's Referer, the frame that asked): a page may
// shorten it to its origin or leave it out, never make it name another
// origin. Empty when the engine names nobody.
using Initiator = std::string;

struct NewWindowRequest {
  std::string url;  // the requested address as the engine parsed it
  UserGesture gesture;
  Initiator opener;  // the document asking for the window
};

// Called for every request of a page to open a new window (target=_blank
// links, window.open).
using NewWindowHandler = std::function<NewWindowDecision(const NewWindowRequest& request)>;

// ---------------------------------------------------------------- what pages ask of their window
// The backend asks these before it does what a page wants; the program holds
// the rules. A window without a handler keeps the engine's default.

// Before a request goes out an engine may not tell the window's own page
// from a frame inside it; once the answer for the page itself arrives, it can.
enum class NavigationScope {
  AnyFrame,  // the window's page or one of its frames; the page is asked about again as Page
  Page,      // the window's own page, about to be replaced
};

struct NavigationRequest {
  std::string url;             // the new address (after any redirects, for Page)
  UserGesture gesture;         // none: a script, a redirect or a drop did it
  bool by_program = false;     // the window's first load, navigate(), a reload the program asked for
  bool local_content = false;  // `url` names the program's local content
  NavigationScope scope = NavigationScope::Page;
  Initiator referrer;      // the document that started it (carried across redirects)
  std::string shown_page;  // the address of the document the window shows now; empty before its first
  // The address the navigation began with, before any redirect the servers
  // answered with. Empty where the engine does not tell: the program then
  // takes `url` itself for it, and cannot tell a page on a hosting domain
  // that the service's document sent the window to from one that a site it
  // sent the window to redirected it on to.
  std::string first_url;
  // A move through the window's back/forward list (history.back(), forward(),
  // go()). `referrer` then names the document that asked for the move, as the
  // backend heard it, and is empty when it heard none it can vouch for: the
  // Referer such a load carries is the one the page first had. False where
  // the backend cannot tell such a move from a navigation.
  bool history_move = false;
};
// A refused Page navigation leaves the window's page as it was; where the
// engine had already replaced it (a document shown without an answer to ask
// about), the backend brings back the page it replaced.
enum class NavigationDecision { Allow, Refuse };

enum class DialogKind { Alert, Confirm, Prompt, Print, LeavePage };
struct DialogRequest {
  DialogKind kind = DialogKind::Alert;
  // The asking frame's serialized origin as the engine knows it; empty when
  // it cannot be told (the program then treats the frame as foreign).
  std::string frame_origin;
  bool window_visible = false;
  bool program_navigation = false;  // a leave prompt for the program's own navigation
};
// Dismiss answers at once: no for a question, nothing typed, leave the page.
enum class DialogDecision { Show, Dismiss };

struct DownloadRequest {
  std::string url;
  std::string suggested_name;  // as the server or the page named it
  UserGesture gesture;
  Initiator referrer;  // the document whose navigation became the download
  // Stops the download once it is under way, from any later event; does
  // nothing once it has ended. It then ends as not saved.
  std::function<void()> cancel;
};
struct DownloadPlan {
  // A file the program has created empty for it, which the download replaces.
  std::filesystem::path destination;
  // Cancelled as soon as its window shows another page (or none).
  bool ends_with_page = false;
};
struct DownloadProgress {
  std::filesystem::path destination;
  std::uint64_t received_bytes = 0;  // written so far
  std::optional<std::uint64_t> expected_bytes;  // as the server announced it
};
enum class DownloadProgressDecision { Continue, Cancel };
struct DownloadOutcome {
  std::filesystem::path destination;
  bool saved = false;
  bool page_left = false;  // cancelled because its window's page was left
};

// What a page asks the engine to let it do beyond an ordinary page.
enum class PermissionKind {
  PointerLock,  // hide the pointer and take every move of the mouse
  Other,        // anything else the engine asks about (camera, location, ...)
};
enum class PermissionDecision { Grant, Deny };

// The web engine's page process ended under the window's page.
enum class PageGoneDecision { Reload, GiveUp };
// The page's process has stopped answering (a script that never yields, say)
// or keeps answering late. Ending it ends every page it holds; each is then
// reported gone, as after a crash. WatchClosely: check again soon, whatever
// else the backend would wait for.
enum class PageHangDecision { Wait, WatchClosely, EndProcess };

// How the page's process has answered the backend's checks lately.
struct PageAnswers {
  struct Answer {
    std::chrono::milliseconds sent_ago;  // before now
    std::chrono::milliseconds took;
  };
  // How long the check on its way has gone unanswered (or the engine has
  // taken the page for unresponsive); zero when neither.
  std::chrono::milliseconds silent_for{0};
  // The checks answered within the last kPageAnswersKept, oldest first.
  std::vector<Answer> answered;
};
inline constexpr std::chrono::seconds kPageAnswersKept{60};

struct PageHandlers {
  std::function<NavigationDecision(const NavigationRequest&)> on_navigation;
  std::function<DialogDecision(const DialogRequest&)> on_dialog;
  // Where to save, or nothing to refuse the download.
  std::function<std::optional<DownloadPlan>(const DownloadRequest&)> on_download;
  // Each time more of an accepted download has been written.
  std::function<DownloadProgressDecision(const DownloadProgress&)> on_download_progress;
  std::function<void(const DownloadOutcome&)> on_download_finished;
  // Without it, the engine's own answer (which may grant some).
  std::function<PermissionDecision(PermissionKind)> on_permission;
  std::function<PageGoneDecision()> on_page_gone;
  // Asked when a check of the page's process is answered, and again and
  // again while one is left unanswered.
  std::function<PageHangDecision(const PageAnswers&)> on_page_unresponsive;
};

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
  bool transparent = false;  // window and web view
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool focused = true;  // false: shown without activation, view takes no focus
  bool browser_keys = false;  // zoom (Ctrl +, Ctrl -, Ctrl 0) and reload (F5, Ctrl R) as in a browser
  double zoom = 1.0;          // the page's zoom at creation; 1 is the page's own size
  // Told the zoom the user set (with the browser keys or the engine's own
  // gestures); not told of `zoom` above.
  std::function<void(double zoom)> on_zoom_changed;
  bool context_menu = true;   // false: a right click opens none of the engine's menu
  // The page may start once the pages of the windows built before it have
  // loaded, so that it does not hold them up; the window itself is there and
  // shown at once.
  bool page_waits_for_earlier = false;
  // The page runs in a page process of its own, so that nothing another
  // window's pages do (a script that never yields, say) holds it up. Site
  // data (sign-ins, storage) stays shared with the other windows.
  bool own_page_process = false;
  NewWindowHandler on_new_window;  // empty: the engine's default
  PageHandlers page;               // pop-ups opened from the window inherit them
  // With a listener, a failed load shows nothing of the engine's own (no
  // error text, no way to accept a bad certificate): the window keeps what
  // it showed, and the listener decides.
  PageLoadListener on_page_load;
};

enum class WindowEventKind { Moved, CloseRequested, Other };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}

  WindowEventKind kind() const { return kind_; }

  // Keeps a close request from destroying the window.
  void cancel_close() { close_cancelled_ = true; }
  bool close_cancelled() const { return close_cancelled_; }

 private:
  WindowEventKind kind_;
  bool close_cancelled_ = false;
};

using WindowEventListener = std::function<void(Window& window, WindowEvent& event)>;

// A window exists from the moment build_window returns: it can be looked up,
// shown, hidden, moved and listened to at once. Its page view may arrive
// later (an engine that builds views asynchronously); navigate() and eval()
// made before then are kept and carried out, in order, once it is ready.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  virtual base::Status show() = 0;
  virtual base::Status hide() = 0;
  virtual base::Status unminimize() = 0;
  // Shows the window minimised (in the taskbar or dock, where the desktop
  // has one); a desktop that knows no minimised windows leaves it as it is.
  virtual base::Status minimize() = 0;
  virtual base::Status set_focus() = 0;
  virtual base::Result<bool> is_visible() = 0;
  virtual base::Result<PhysicalPosition> outer_position() = 0;
  virtual base::Result<double> scale_factor() = 0;

  // Starts loading `url`; does not wait for the load.
  virtual base::Status navigate(const std::string& url) = 0;
  // Runs `script` in the page; does not wait for it and discards its value.
  virtual base::Status eval(const std::string& script) = 0;
  // Shows `html` in place of the page whose load just failed, or of the page
  // given up (PageGoneDecision::GiveUp); reloading it (a script's
  // location.reload(), F5) tries that address again. Its own load is not
  // reported to the page-load listener.
  virtual base::Status show_error_page(const std::string& html) = 0;

  virtual void add_event_listener(WindowEventListener listener) = 0;

  // Ties the window to the desktop's wallpaper layer (above the wallpaper,
  // below ordinary windows). Fails when the window has no native handle.
  virtual base::Status attach_to_desktop() = 0;
};

// ---------------------------------------------------------------- tray

struct MenuEntry {
  std::string id;
  std::string text;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick };
  Kind kind = Kind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

// The backend shows the application's own icon (the installed icon on
// Linux, the executable's icon resource on Windows).
struct TraySettings {
  std::string id;
  std::string tooltip;
  std::vector<MenuEntry> menu;
  bool menu_on_left_click = true;
  std::function<void(const std::string& entry_id)> on_menu;
  std::function<void(const TrayIconEvent& event)> on_icon_event;
};

// ---------------------------------------------------------------- the app

struct NotificationAction {
  std::string label;
  std::function<void()> on_chosen;
};

// Whether a desktop notice was shown.
using NoticeOutcome = std::function<void(const base::Status& shown)>;

// One handler given to App::on_network_available, to stop it by.
enum class NetworkListener : std::uint64_t {};

class App {
 public:
  virtual ~App() = default;

  // The process's command line, program path first.
  virtual const std::vector<std::string>& arguments() const = 0;

  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  virtual base::Result<std::shared_ptr<Window>> build_window(WindowSettings settings) = 0;

  virtual std::optional<Monitor> primary_monitor() = 0;
  virtual std::vector<Monitor> monitors() = 0;

  // The item appears once the desktop can show it (a session bus that comes
  // up later included); fails when the desktop refuses it.
  virtual base::Status build_tray(TraySettings settings) = 0;
  // Whether the desktop shows the tray icon now: false before build_tray,
  // while no tray has taken the icon, and on a desktop that has no tray.
  virtual bool tray_shown() = 0;

  // Shows a desktop notice. `outcome`, when given, hears exactly once
  // whether the system took it, in the system's words when it did not:
  // where that answer comes later, notify returns success and `outcome` is
  // told from the event loop; a failure known at once is returned and told.
  virtual base::Status notify(const std::string& title, const std::string& body, NoticeOutcome outcome = {}) = 0;
  // The same with one button, where the desktop's notifications offer
  // buttons (and as a plain notification where they do not): `on_chosen`
  // runs on the event loop each time the user chooses it.
  virtual base::Status notify_with_action(const std::string& title, const std::string& body,
                                          const NotificationAction& /*action*/) {
    return notify(title, body);
  }
  // Hands `url` to the system's default handler; the error describes why not.
  virtual base::Status open_url(const std::string& url) = 0;
  // Starts the program at login with the program's LaunchAtLogin settings.
  virtual base::Status enable_launch_at_login() = 0;

  // The per-user application data directory (not created here).
  virtual base::Result<std::filesystem::path> app_data_dir() = 0;
  // The user's folder for downloaded files (not created here).
  virtual base::Result<std::filesystem::path> download_dir() = 0;

  // Runs `task` once on the event loop after `delay`.
  virtual void run_later(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Calls `handler` each time the system says the network has become
  // available, until stopped; never, where the system cannot tell.
  virtual NetworkListener on_network_available(std::function<void()> handler) = 0;
  // Calls that listener's handler no more; nothing for one stopped already.
  virtual void stop_network_listener(NetworkListener listener) = 0;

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

// A method of the page's `tavoru.app` object: `name()` calls `command`
// without arguments and gives its answer.
struct PageAppMethod {
  std::string name;
  std::string command;
};

// A command and the answer it always gets, which a backend may give in the
// page, without a round trip. With `delivered_too`, the command also does
// something: a backend that answers it in the page still delivers the call,
// whose own reply then goes nowhere.
struct PageSideReply {
  std::string command;
  PageReply reply;
  bool delivered_too = false;
};

// What a backend checks before it reads a call's body, so that a page cannot
// make it buffer what the program would refuse anyway.
struct PageCallAdmission {
  // Given the call without arguments and reply: the refusal to send at once,
  // or nothing to read the body and deliver the call.
  std::function<std::optional<PageReply>(const PageCall& call)> screen;
  // A body longer than this is not read further; the call is answered with
  // `over_limit` and never delivered. Zero: no limit.
  std::size_t max_body_bytes = 0;
  std::function<PageReply(const PageCall& call)> over_limit;
  // Answers given in the page: commands whose answer never changes, whatever
  // the arguments. A backend that learns the calling document's window and
  // origin from the engine inside the page's own process may give these
  // answers there, without a round trip, to exactly the callers `screen` admits (and within
  // `max_body_bytes`). Any call it does not answer itself is delivered as
  // usual, and the program gives it the same answer; so is one it answers
  // whose reply is `delivered_too`.
  std::vector<PageSideReply> page_side_replies;
};

// ---------------------------------------------------------------- the program

struct LocalAsset {
  std::string mime_type;
  std::string_view bytes;
};

// The program's local content: a path such as "/index.html" to its asset.
using LocalContent = std::function<std::optional<LocalAsset>(std::string_view path)>;

using SecondInstanceHandler =
    std::function<void(App& app, const std::vector<std::string>& arguments, const std::string& working_directory)>;
using SetupHandler = std::function<base::Status(App& app)>;

// A web engine the program's pages need and this machine lacks (none
// installed, or one older than the backend was built for).
struct MissingEngine {
  std::string name;           // as its maker names it
  std::string download_page;  // where its maker offers it
};
// The program's words for that, which a failed run() reports.
using MissingEngineText = std::function<std::string(const MissingEngine& engine)>;

// The program's words for the dialogs a backend draws itself, where the
// engine leaves that to it and has none of its own.
struct DialogTexts {
  std::string leave_page_question;  // a leave prompt: the page itself gives no text
  std::string accept;               // the button that answers yes
  std::string cancel;
};

struct LaunchAtLogin {
  std::string name;
  std::vector<std::string> arguments;  // passed after the executable's path
};

// How much memory each of the engine's page processes may use: above the
// first two marks the engine frees what it can (caches first, then whatever
// it can rebuild); a process above the last is ended, and its pages are
// reported gone as after a crash. Marks are fractions of `limit_mib`.
struct PageMemoryLimits {
  std::uint32_t limit_mib = 0;  // zero: the engine's own settings
  double free_caches_at = 0;
  double free_all_at = 0;
  double end_at = 0;
  // How often each process's size is looked at against the last mark.
  std::chrono::milliseconds check_every{0};
  // How often an engine that weighs its processes itself to free what it
  // can does so, where that weighing costs much more than a look.
  std::chrono::milliseconds relieve_every{0};
};

// Everything the program needs of a backend, handed over once. The backend
// settles first whether another instance runs (a later start hands its
// command line to `on_second_instance` of the running one and ends), then
// brings up its event loop and runs `setup` once the loop is ready.
struct Program {
  base::Identity identity;
  // The language of the program's texts, as a BCP 47 tag ("pt-BR"): the
  // engine speaks it in its own words and tells pages it is the user's.
  // Empty: the system's.
  std::string language;
  LocalContent local_content;
  SecondInstanceHandler on_second_instance;
  // The user clicked one of the program's notices (the notice itself: they
  // carry no buttons).
  std::function<void(App& app)> on_notification_click;
  LaunchAtLogin launch_at_login;
  PageCallHandler on_page_call;
  PageCallAdmission page_call_admission;
  // Beside `tavoru.invoke`, the page script gives pages `tavoru.app` with
  // these methods.
  std::vector<PageAppMethod> page_app;
  // Serialized origins whose frames' dialogs the backend attributes to them.
  // A dialog of any other frame reaches DialogRequest with no origin: an
  // engine that cannot tell frames apart must not let a page name one.
  std::vector<std::string> dialog_origins;
  // Serialized origins whose frames' scripts may write the clipboard; a
  // script of any other frame cannot (what the user copies still goes).
  std::vector<std::string> clipboard_origins;
  DialogTexts dialog_texts;
  PageMemoryLimits page_memory;
  SetupHandler setup;
  MissingEngineText describe_missing_engine;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Runs `program` until it exits and returns its exit code; a failure means
  // the program could not be started at all.
  virtual base::Result<int> run(Program program) = 0;
  // Tells the user that the program could not start, as the platform does
  // for such a program (a line on standard error, a message box). Called
  // after a failed run(), before the process ends; whatever run() still holds
  // (the single-instance guard) is held until then.
  virtual void report_start_failure(std::string_view report) = 0;
};

}  // namespace tavoru::platform

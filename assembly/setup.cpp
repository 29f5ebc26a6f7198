#include "assembly/setup.h"

#include <algorithm>
#include <string_view>

#include "main_window/main_window.h"
#include "state/state_files.h"
#include "tray/tray.h"
#include "widgets/widget_window.h"

namespace tavoru::assembly {
namespace {

constexpr std::string_view kFirstStartDone = "1";

bool started_minimized(const std::vector<std::string>& arguments) {
  return std::ranges::find(arguments, kMinimizedArgument) != arguments.end();
}

// A marker too large to read is still there: some start recorded itself.
bool is_first_start(platform::App& app) {
  const state::StateFileText marker = state::inspect_state_file(app, state::kAutostartFile);
  return marker.text.empty() && !marker.over_limit;
}

}  // namespace

base::Status run_setup(platform::App& app) {
  // Once recorded, launch at login is left alone, so a user who switched it
  // off stays switched off; a failure to enable it is not retried either.
  if (is_first_start(app)) {
    app.enable_launch_at_login().drop();
    state::write_state_file(app, state::kAutostartFile, kFirstStartDone).drop();
  }
  const bool minimized = started_minimized(app.arguments());
  main_window::create_main_window(app, !minimized);
  widgets::open_widget_window(app);
  // The windows and page commands work without a tray: a desktop that
  // cannot show one gets a client without it, whose main window stays
  // within reach.
  tray::build_tray(app).drop();
  if (minimized) main_window::keep_reachable_without_tray(app);
  return base::Status::success();
}

}  // namespace tavoru::assembly

#include "assembly/setup.h"

#include <algorithm>
#include <string_view>

#include "main_window/main_window.h"
#include "state/autostart.h"
#include "tray/tray.h"
#include "widgets/widget_window.h"

namespace tavoru::assembly {
namespace {

bool started_minimized(const std::vector<std::string>& arguments) {
  return std::ranges::find(arguments, kMinimizedArgument) != arguments.end();
}

}  // namespace

base::Status run_setup(platform::App& app) {
  // Once recorded, launch at login is left alone, so a user who switched it
  // off stays switched off; a failure to enable it is not retried either.
  if (!state::first_start_recorded(app)) {
    app.enable_launch_at_login().drop();
    state::record_first_start(app).drop();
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

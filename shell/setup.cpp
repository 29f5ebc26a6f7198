#include "shell/setup.h"

#include <algorithm>
#include <string_view>

#include "shell/main_window.h"
#include "shell/tray.h"
#include "widgets/state_files.h"
#include "widgets/widget_window.h"

namespace tavoru::shell {
namespace {

constexpr std::string_view kMinimizedArgument = "--minimizado";
constexpr std::string_view kFirstStartDone = "1";

bool started_minimized(const std::vector<std::string>& arguments) {
  return std::ranges::find(arguments, kMinimizedArgument) != arguments.end();
}

}  // namespace

platform::Status run_setup(platform::App& app) {
  // Once recorded, launch at login is left alone, so a user who switched it
  // off stays switched off; a failure to enable it is not retried either.
  if (widgets::read_state_file(app, widgets::kAutostartFile).empty()) {
    app.enable_launch_at_login().drop();
    widgets::write_state_file(app, widgets::kAutostartFile, kFirstStartDone);
  }
  create_main_window(app, !started_minimized(app.arguments()));
  widgets::open_widget_window(app);
  // The windows and page commands work without a tray: a desktop that
  // cannot show one gets a client without it.
  build_tray(app).drop();
  return platform::Status::success();
}

}  // namespace tavoru::shell

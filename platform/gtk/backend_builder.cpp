#include "platform/gtk/backend_builder.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gpu_renderer.h"

namespace tavoru::gtk {

namespace {

// Names the program's windows to the desktop (WM_CLASS, application id), so
// its desktop entry's StartupWMClass finds them.
constexpr const char* kProgramName = "tavoru";

std::vector<std::string> dri_entries() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

void prepare_process(const std::string& product_name) {
  g_set_prgname(kProgramName);
  g_set_application_name(product_name.c_str());
  // Whoever set it on purpose keeps their choice.
  if (!has_gpu_render_node(dri_entries())) setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", /*overwrite=*/0);
}

}  // namespace

BackendBuilder::BackendBuilder(std::vector<std::string> arguments, std::unique_ptr<InstanceGuard> guard)
    : arguments_(std::move(arguments)), guard_(std::move(guard)) {}

void BackendBuilder::add_single_instance(platform::SecondInstanceCallback on_second_instance) {
  on_second_instance_ = std::move(on_second_instance);
}

void BackendBuilder::add_launch_at_login(platform::LaunchAtLoginSettings settings) {
  facilities_.launch_at_login = std::move(settings);
}

void BackendBuilder::add_notifications() { facilities_.notifications = true; }

void BackendBuilder::add_url_opener() { facilities_.url_opener = true; }

void BackendBuilder::set_page_call_handler(platform::PageCallHandler handler) { page_calls_ = std::move(handler); }

void BackendBuilder::set_setup_hook(platform::SetupHook hook) { setup_ = std::move(hook); }

platform::Status BackendBuilder::build(platform::AppConfiguration configuration) {
  try {
    return build_app(std::move(configuration));
  } catch (const std::exception& error) {
    return platform::Status::failure(error.what());
  }
}

platform::Status BackendBuilder::build_app(platform::AppConfiguration configuration) {
  if (app_) return platform::Status::failure("the application is already built");

  prepare_process(configuration.identity.product_name);
  if (!gtk_init_check(nullptr, nullptr)) return platform::Status::failure("cannot open the display");
  // Set after GTK's own start-up, which derives a capitalised class.
  gdk_set_program_class(kProgramName);

  app_ = std::make_unique<BackendApp>(arguments_, std::move(configuration), std::move(facilities_),
                                      std::move(page_calls_), std::move(guard_));
  if (on_second_instance_) app_->listen_for_handoffs(std::move(*on_second_instance_));
  return platform::Status::success();
}

int BackendBuilder::run() {
  if (!app_) {
    std::fputs("the application was not built\n", stderr);
    return 1;
  }
  return app_->run(std::move(setup_));
}

}  // namespace tavoru::gtk

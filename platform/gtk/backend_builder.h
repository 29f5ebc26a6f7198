#pragma once

// The application builder of the Linux backend.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gtk/backend_app.h"
#include "platform/gtk/instance_guard.h"

namespace tavoru::gtk {

class BackendBuilder final : public platform::ApplicationBuilder {
 public:
  // `arguments`: the process's command line, program path first. `guard`:
  // this process's hold on being the running instance, settled before the
  // backend was loaded; null when the program asked for no such guard.
  BackendBuilder(std::vector<std::string> arguments, std::unique_ptr<InstanceGuard> guard);

  void add_single_instance(platform::SecondInstanceCallback on_second_instance) override;
  void add_launch_at_login(platform::LaunchAtLoginSettings settings) override;
  void add_notifications() override;
  void add_url_opener() override;
  void set_page_call_handler(platform::PageCallHandler handler) override;
  void set_setup_hook(platform::SetupHook hook) override;
  platform::Status build(platform::AppConfiguration configuration) override;
  int run() override;

 private:
  platform::Status build_app(platform::AppConfiguration configuration);

  std::vector<std::string> arguments_;
  std::unique_ptr<InstanceGuard> guard_;
  std::optional<platform::SecondInstanceCallback> on_second_instance_;
  Facilities facilities_;
  platform::PageCallHandler page_calls_;
  platform::SetupHook setup_;
  std::unique_ptr<BackendApp> app_;
};

}  // namespace tavoru::gtk

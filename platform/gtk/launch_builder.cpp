#include "platform/gtk/launch_builder.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "app/handoff.h"
#include "platform/gtk/backend_loader.h"
#include "platform/gtk/instance_guard.h"

namespace tavoru::gtk {

LaunchBuilder::LaunchBuilder(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

LaunchBuilder::~LaunchBuilder() = default;

void LaunchBuilder::add_single_instance(platform::SecondInstanceCallback on_second_instance) {
  single_instance_ = true;
  registrations_.push_back([callback = std::move(on_second_instance)](platform::ApplicationBuilder& backend) mutable {
    backend.add_single_instance(std::move(callback));
  });
}

void LaunchBuilder::add_launch_at_login(platform::LaunchAtLoginSettings settings) {
  registrations_.push_back([settings = std::move(settings)](platform::ApplicationBuilder& backend) mutable {
    backend.add_launch_at_login(std::move(settings));
  });
}

void LaunchBuilder::add_notifications() {
  registrations_.push_back([](platform::ApplicationBuilder& backend) { backend.add_notifications(); });
}

void LaunchBuilder::add_url_opener() {
  registrations_.push_back([](platform::ApplicationBuilder& backend) { backend.add_url_opener(); });
}

void LaunchBuilder::set_page_call_handler(platform::PageCallHandler handler) {
  registrations_.push_back([handler = std::move(handler)](platform::ApplicationBuilder& backend) mutable {
    backend.set_page_call_handler(std::move(handler));
  });
}

void LaunchBuilder::set_setup_hook(platform::SetupHook hook) {
  registrations_.push_back([hook = std::move(hook)](platform::ApplicationBuilder& backend) mutable {
    backend.set_setup_hook(std::move(hook));
  });
}

platform::Status LaunchBuilder::build(platform::AppConfiguration configuration) {
  if (backend_) return platform::Status::failure("the application is already built");
  try {
    BackendRequest request{arguments_, nullptr};
    if (single_instance_) {
      // A later start hands over to the running instance and ends here,
      // having created nothing.
      request.guard = acquire_instance(configuration.identity.identifier, arguments_);
      if (!request.guard) {
        std::fflush(nullptr);
        std::_Exit(app::kHandoffPolicy.later_start_exit_code);
      }
    }

    const auto entry = load_backend();
    if (!entry) return entry.status();
    backend_.reset(entry.value()(&request));
    if (!backend_) return platform::Status::failure("the desktop backend could not be created");
    for (auto& registration : registrations_) registration(*backend_);
    registrations_.clear();
    return backend_->build(std::move(configuration));
  } catch (const std::exception& error) {
    return platform::Status::failure(error.what());
  }
}

int LaunchBuilder::run() {
  if (!backend_) {
    std::fputs("the application was not built\n", stderr);
    return 1;
  }
  return backend_->run();
}

}  // namespace tavoru::gtk

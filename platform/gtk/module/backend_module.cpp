#include "platform/gtk/launch/backend_module.h"

#include <exception>
#include <utility>

#include "platform/gtk/module/backend_run.h"

extern "C" __attribute__((visibility("default"))) void tavoru_gtk_run_backend(tavoru::gtk::BackendRequest* request) {
  try {
    request->outcome =
        tavoru::gtk::run_backend(std::move(request->program), std::move(request->arguments), std::move(request->guard));
  } catch (const std::exception& error) {
    request->outcome = tavoru::base::Result<int>::failure(error.what());
  } catch (...) {
    request->outcome = tavoru::base::Result<int>::failure("the desktop backend failed");
  }
}

// Checked here so that the loader and the module cannot drift apart.
static_assert(std::is_same_v<decltype(&tavoru_gtk_run_backend), tavoru::gtk::BackendEntry>);

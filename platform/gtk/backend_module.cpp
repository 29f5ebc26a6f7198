#include "platform/gtk/backend_module.h"

#include <utility>

#include "platform/gtk/backend_builder.h"

extern "C" __attribute__((visibility("default"))) tavoru::platform::ApplicationBuilder* tavoru_gtk_backend_builder(
    tavoru::gtk::BackendRequest* request) {
  try {
    return new tavoru::gtk::BackendBuilder(std::move(request->arguments), std::move(request->guard));
  } catch (...) {
    return nullptr;
  }
}

// Checked here so that the loader and the module cannot drift apart.
static_assert(std::is_same_v<decltype(&tavoru_gtk_backend_builder), tavoru::gtk::BackendEntry>);

#pragma once

// Finds and loads the backend module that belongs to the running executable:
// beside it in a build folder, or in the installed library folder.

#include "platform/gtk/launch/backend_module.h"
#include "base/result.h"

namespace tavoru::gtk {

base::Result<BackendEntry> load_backend();

}  // namespace tavoru::gtk

#include "platform/gtk/desktop/autostart.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>

#include "platform/gtk/desktop/desktop_entry_exec.h"
#include "platform/gtk/support/running_executable.h"

namespace tavoru::gtk {
namespace {

using base::Status;

struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

std::string autostart_folder() {
  g_autofree gchar* folder = g_build_filename(g_get_user_config_dir(), "autostart", nullptr);
  return folder;
}

}  // namespace

Status enable_autostart(const std::string& identifier, const platform::LaunchAtLogin& settings) {
  // The executable that is running, so that the entry works both from the
  // build folder and from the installed place.
  const auto running = running_executable();
  if (!running) return Status::failure("the running executable's path is unknown");
  const std::string executable = running->string();

  const std::string folder = autostart_folder();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return Status::failure(folder + ": " + std::generic_category().message(errno));
  }

  std::unique_ptr<GKeyFile, KeyFileDeleter> entry(g_key_file_new());
  constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;
  g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
  g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, settings.name.c_str());
  g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC,
                        exec_line(executable, settings.arguments).c_str());
  g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_ICON, identifier.c_str());
  g_key_file_set_boolean(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
  g_key_file_set_boolean(entry.get(), kGroup, "X-GNOME-Autostart-enabled", TRUE);

  g_autofree gchar* path = g_build_filename(folder.c_str(), (identifier + ".desktop").c_str(), nullptr);
  g_autoptr(GError) error = nullptr;
  if (!g_key_file_save_to_file(entry.get(), path, &error)) return Status::failure(error->message);
  return Status::success();
}

}  // namespace tavoru::gtk

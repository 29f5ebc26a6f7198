#include "platform/gtk/module/backend_run.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/gtk/module/backend_app.h"
#include "platform/gtk/engine/gpu_renderer.h"
#include "platform/gtk/support/startup_timeline.h"
#include "platform/gtk/engine/ui_process_gl.h"

namespace tavoru::gtk {

namespace {

std::vector<std::string> dri_entries() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Returns what keeps GL out of this process until GTK has started, if it
// should stay out.
std::optional<UiProcessGlOptOut> prepare_process(const base::Identity& identity) {
  // Names the program's windows to the desktop (WM_CLASS, application id),
  // so its desktop entry's StartupWMClass finds them.
  if (!identity.program_name.empty()) g_set_prgname(identity.program_name.c_str());
  g_set_application_name(identity.product_name.c_str());
  // Without a GPU the compositing path costs memory and start-up time and
  // buys nothing, and with it off no buffers are shared between processes,
  // so the engine's buffer-sharing renderer is left out as well (some 4 MiB),
  // and so is GL from this process. A machine with a GPU keeps all three;
  // whoever set any of them on purpose keeps their choice.
  if (has_gpu_render_node(dri_entries())) return std::nullopt;
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", /*overwrite=*/0);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", /*overwrite=*/0);
  return UiProcessGlOptOut::begin();
}

}  // namespace

base::Result<int> run_backend(platform::Program program, std::vector<std::string> arguments,
                              std::unique_ptr<InstanceGuard> guard) {
  auto gl_opt_out = prepare_process(program.identity);
  const bool display_open = gtk_init_check(nullptr, nullptr);
  if (gl_opt_out) gl_opt_out->finish();
  if (!display_open) return base::Result<int>::failure("cannot open the display");
  // Set after GTK's own start-up, which derives a capitalised class.
  if (!program.identity.program_name.empty()) gdk_set_program_class(program.identity.program_name.c_str());
  mark_startup("display");

  BackendApp app(std::move(arguments), std::move(program), std::move(guard));
  return app.run();
}

}  // namespace tavoru::gtk

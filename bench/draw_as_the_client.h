/* For the benches' bare engine windows: without a GPU render node, the
 * engine's compositing and buffer sharing off, as the client decides it at
 * start. Call before gtk_init(). */
#pragma once

#include <stdlib.h>

#include <glib.h>

static gboolean has_render_node(void) {
  GDir *dir = g_dir_open("/dev/dri", 0, NULL);
  gboolean found = FALSE;
  const char *name;
  while (dir && !found && (name = g_dir_read_name(dir))) found = g_str_has_prefix(name, "renderD");
  if (dir) g_dir_close(dir);
  return found;
}

static void draw_as_the_client(void) {
  if (has_render_node()) return;
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

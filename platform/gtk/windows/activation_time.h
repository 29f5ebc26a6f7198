#pragma once

#include <gtk/gtk.h>

namespace tavoru::gtk {

// The timestamp to raise `window` with. A window raised on behalf of another
// process (a later start) has no input event of its own; on X11 the server's
// time keeps focus-stealing prevention from treating the request as stale.
guint32 activation_time(GtkWindow* window);

}  // namespace tavoru::gtk

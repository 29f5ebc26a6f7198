/* The web engine on its own, as a yardstick for the client: one window with
 * one web view showing ADDRESS, persistent site data under PROFILE, and
 * CERTIFICATE trusted for the address's host; each further address in a
 * smaller window and view of its own (its own page process, as the
 * client's widget window has). Nothing else: no page bridge, no scripts, no
 * tray. Without a GPU render node it switches off compositing and buffer
 * sharing, as the client does.
 *
 *   engine_window ADDRESS PROFILE CERTIFICATE [ADDRESS...]
 */
#include <stdlib.h>
#include <string.h>

#include <webkit2/webkit2.h>

#include "draw_as_the_client.h"

static GtkWidget *open_page(WebKitWebContext *context, const char *address, int width, int height) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
  return window;
}

int main(int argc, char **argv) {
  if (argc < 4) {
    g_printerr("usage: %s ADDRESS PROFILE CERTIFICATE [ADDRESS...]\n", argv[0]);
    return 2;
  }
  draw_as_the_client();
  gtk_init(&argc, &argv);

  char *data = g_build_filename(argv[2], "data", NULL);
  char *cache = g_build_filename(argv[2], "cache", NULL);
  char *cookies = g_build_filename(data, "cookies.sqlite", NULL);
  WebKitWebsiteDataManager *storage =
      webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, NULL);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(storage), cookies,
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext *context = webkit_web_context_new_with_website_data_manager(storage);

  GError *error = NULL;
  GTlsCertificate *certificate = g_tls_certificate_new_from_file(argv[3], &error);
  GUri *address = g_uri_parse(argv[1], G_URI_FLAGS_NONE, NULL);
  if (!certificate || !address) {
    g_printerr("%s: %s\n", argv[0], error ? error->message : "not an address");
    return 1;
  }
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, g_uri_get_host(address));

  GtkWidget *main_window = open_page(context, argv[1], 1180, 780);
  g_signal_connect(main_window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  for (int further = 4; further < argc; further++) open_page(context, argv[further], 660, 470);
  gtk_main();
  return 0;
}

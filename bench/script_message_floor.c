/* The engine's own floor for a page command that the UI process answers: a
 * page script message with a reply, answered at once by a handler that does
 * nothing else (no program, no JSON, no bridge world). The page times CALLS
 * round trips the way bench/compare.py times tavoru.invoke (between clock
 * ticks, and back to back) and the medians are printed as one JSON line.
 *
 *   script_message_floor [CALLS]
 *
 * Needs a display (run it under xvfb-run). Without a GPU render node it
 * switches off compositing and buffer sharing, as the client does.
 */
#include <stdio.h>
#include <stdlib.h>

#include <webkit2/webkit2.h>

#include "draw_as_the_client.h"

static const char *const kPage =
    "<!doctype html><script>\n"
    "const calls = %d;\n"
    "const call = () => window.webkit.messageHandlers.floor.postMessage('x');\n"
    "const untilTick = () => { const from = performance.now(); let spins = 0; let now;\n"
    "  while ((now = performance.now()) === from) spins++; return [now, spins]; };\n"
    "const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[s.length >> 1]; };\n"
    "(async () => {\n"
    "  for (let i = 0; i < 200; i++) await call();\n"
    "  const each = [];\n"
    "  for (let i = 0; i < calls; i++) {\n"
    "    const [start] = untilTick();\n"
    "    await call();\n"
    "    const [tick, spins] = untilTick();\n"
    "    const [next, spinsPerTick] = untilTick();\n"
    "    each.push(tick - start - (spins / spinsPerTick) * (next - tick));\n"
    "  }\n"
    "  const started = performance.now();\n"
    "  for (let i = 0; i < calls; i++) await call();\n"
    "  const backToBack = (performance.now() - started) / calls;\n"
    "  window.webkit.messageHandlers.done.postMessage(JSON.stringify(\n"
    "      {between_ticks_median_ms: median(each), back_to_back_ms: backToBack, calls}));\n"
    "})();\n"
    "</script>";

static gboolean on_floor(WebKitUserContentManager *content, JSCValue *value, WebKitScriptMessageReply *reply,
                         gpointer data) {
  (void)content;
  (void)data;
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

static void on_done(WebKitUserContentManager *content, WebKitJavascriptResult *result, gpointer data) {
  (void)content;
  (void)data;
  char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  printf("%s\n", text);
  g_free(text);
  gtk_main_quit();
}

int main(int argc, char **argv) {
  const int calls = argc > 1 ? atoi(argv[1]) : 300;
  draw_as_the_client();
  gtk_init(&argc, &argv);
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::floor", G_CALLBACK(on_floor), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "floor", NULL);
  g_signal_connect(content, "script-message-received::done", G_CALLBACK(on_done), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "done");

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  char *page = g_strdup_printf(kPage, calls);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "https://floor.invalid/");
  g_free(page);
  gtk_main();
  return 0;
}

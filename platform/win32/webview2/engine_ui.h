#pragma once

// The engine's own ways around the program's rules: its context menu (Print,
// Save as, ...), its browser keys (print, find, developer tools, ...) and its
// prompts for permissions (camera, microphone, location, clipboard, ...).
// A window gets of them only what the Linux client gives it: browser keys
// mean zoom and reload; the menu has nothing that prints or saves; every
// permission is denied, as the Linux client's engine does when nothing
// grants it. Where a runtime lacks the switch a rule needs, the feature goes
// away rather than the rule.

#include <windows.h>

#include <string_view>

#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

struct EngineUi {
  bool context_menu = true;
  bool browser_keys = false;  // zoom and reload
};

// `settings` are the view's own, or null where it gave none.
void limit_engine_ui(ICoreWebView2& view, ICoreWebView2Settings* settings, ICoreWebView2Controller& controller,
                     EngineUi allowed);

struct KeyChord {
  UINT key = 0;  // a virtual-key code
  bool control = false;
  bool shift = false;
  bool alt = false;
};

enum class EngineKey { None, Zoom, Reload, Other };

// What the engine would take `chord` for (Microsoft's list for
// ICoreWebView2Settings3::put_AreBrowserAcceleratorKeysEnabled).
EngineKey engine_key(KeyChord chord);

// Whether the engine's menu item of this name (ICoreWebView2ContextMenuItem::
// get_Name: the English label in lower camel case) goes past the program's
// rules for printing and saving.
bool bypasses_rules(std::wstring_view menu_item);

}  // namespace tavoru::win32::webview2

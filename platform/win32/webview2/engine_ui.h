#pragma once

// The engine's own ways around the program's rules: its context menu (Print,
// Save as, ...), its browser keys (reload, print, find, ...) and its prompts
// for permissions (camera, microphone, location, clipboard, ...). A window
// gets of them only what its settings allow; permissions are always denied,
// as the Linux client's engine does when nothing grants them.

#include <windows.h>

#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

struct EngineUi {
  bool context_menu = true;
  bool browser_keys = false;
};

// Sets `view` up; on a runtime without the per-view switch for browser keys,
// the keys are swallowed as they reach `controller`.
void limit_engine_ui(ICoreWebView2& view, ICoreWebView2Controller& controller, EngineUi allowed);

struct KeyChord {
  UINT key = 0;  // a virtual-key code
  bool control = false;
  bool shift = false;
  bool alt = false;
};

// Whether the engine would take `chord` for a browser feature (Microsoft's
// list for ICoreWebView2Settings3::put_AreBrowserAcceleratorKeysEnabled).
bool is_browser_key(KeyChord chord);

}  // namespace tavoru::win32::webview2

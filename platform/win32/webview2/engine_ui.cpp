#include "platform/win32/webview2/engine_ui.h"

#include "platform/win32/webview2/callback.h"
#include "platform/win32/webview2/com_ptr.h"

namespace tavoru::win32::webview2 {
namespace {

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Swallows the browser keys as they come; for runtimes that cannot turn
// them off themselves.
void swallow_browser_keys(ICoreWebView2Controller& controller) {
  EventRegistrationToken token{};
  controller.add_AcceleratorKeyPressed(
      make_handler<ICoreWebView2AcceleratorKeyPressedEventHandler>(
          [](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
            COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP;
            UINT key = 0;
            if (!args || FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key))) return S_OK;
            if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN && kind != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN) {
              return S_OK;
            }
            if (is_browser_key({key, held(VK_CONTROL), held(VK_SHIFT), held(VK_MENU)})) args->put_Handled(TRUE);
            return S_OK;
          })
          .get(),
      &token);
}

void deny_permissions(ICoreWebView2& view) {
  EventRegistrationToken token{};
  view.add_PermissionRequested(
      make_handler<ICoreWebView2PermissionRequestedEventHandler>(
          [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
            if (args) args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
            return S_OK;
          })
          .get(),
      &token);
}

}  // namespace

bool is_browser_key(KeyChord chord) {
  if (chord.key >= VK_BROWSER_BACK && chord.key <= VK_BROWSER_HOME) return true;
  if (chord.alt) return !chord.control && (chord.key == VK_LEFT || chord.key == VK_RIGHT);  // back, forward
  switch (chord.key) {
    case VK_F3:   // find again
    case VK_F5:   // reload
    case VK_F12:  // developer tools
      return true;
    default:
      break;
  }
  if (!chord.control) return false;
  switch (chord.key) {
    case 'F':
    case 'G':
    case 'P':
    case 'R':
    case VK_OEM_PLUS:
    case VK_OEM_MINUS:
    case VK_ADD:
    case VK_SUBTRACT:
    case '0':
    case VK_NUMPAD0:
      return true;
    case 'C':
    case 'I':
    case 'J':
      return chord.shift;  // developer tools; without Shift, copy and the like
    default:
      return false;
  }
}

void limit_engine_ui(ICoreWebView2& view, ICoreWebView2Controller& controller, EngineUi allowed) {
  deny_permissions(view);
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(view.get_Settings(settings.put()))) settings.reset();
  if (settings) settings->put_AreDefaultContextMenusEnabled(allowed.context_menu ? TRUE : FALSE);
  if (allowed.browser_keys) return;
  const auto settings3 = settings.as<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3);
  if (settings3 && SUCCEEDED(settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE))) return;
  swallow_browser_keys(controller);
}

}  // namespace tavoru::win32::webview2

#include "platform/win32/webview2/engine_ui.h"

#include "platform/win32/system/com_ptr.h"
#include "platform/win32/webview2/callback.h"
#include "platform/win32/webview2/co_task_string.h"

namespace tavoru::win32::webview2 {
namespace {

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Keeps the engine from acting on the browser keys the window may not have
// as they come; the page still gets them where the runtime can say so.
void filter_browser_keys(ICoreWebView2Controller& controller, bool zoom_and_reload) {
  EventRegistrationToken token{};
  controller.add_AcceleratorKeyPressed(
      make_handler<ICoreWebView2AcceleratorKeyPressedEventHandler>(
          [zoom_and_reload](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
            COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP;
            UINT key = 0;
            if (!args || FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key))) return S_OK;
            if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN && kind != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN) {
              return S_OK;
            }
            const EngineKey use = engine_key({key, held(VK_CONTROL), held(VK_SHIFT), held(VK_MENU)});
            if (use == EngineKey::None || (zoom_and_reload && use != EngineKey::Other)) return S_OK;
            const auto args2 = ComPtr<ICoreWebView2AcceleratorKeyPressedEventArgs>(args).as<
                ICoreWebView2AcceleratorKeyPressedEventArgs2>(IID_ICoreWebView2AcceleratorKeyPressedEventArgs2);
            if (args2 && SUCCEEDED(args2->put_IsBrowserAcceleratorKeyEnabled(FALSE))) return S_OK;
            args->put_Handled(TRUE);
            return S_OK;
          })
          .get(),
      &token);
}

// Removes the items that go past the rules, in submenus too.
void remove_bypassing_items(ICoreWebView2ContextMenuItemCollection& items) {
  UINT32 count = 0;
  if (FAILED(items.get_Count(&count))) return;
  for (UINT32 index = count; index-- > 0;) {
    ComPtr<ICoreWebView2ContextMenuItem> item;
    if (FAILED(items.GetValueAtIndex(index, item.put())) || !item) continue;
    const std::wstring name = co_task_string_from([&](LPWSTR* value) { return item->get_Name(value); });
    if (bypasses_rules(name)) {
      items.RemoveValueAtIndex(index);
      continue;
    }
    ComPtr<ICoreWebView2ContextMenuItemCollection> children;
    if (SUCCEEDED(item->get_Children(children.put())) && children) remove_bypassing_items(*children.get());
  }
}

// Whether the engine's menu now shows only what the rules allow.
bool limit_context_menu(ICoreWebView2& view) {
  const auto view11 = ComPtr<ICoreWebView2>(&view).as<ICoreWebView2_11>(IID_ICoreWebView2_11);
  if (!view11) return false;
  EventRegistrationToken token{};
  return SUCCEEDED(view11->add_ContextMenuRequested(
      make_handler<ICoreWebView2ContextMenuRequestedEventHandler>(
          [](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) {
            ComPtr<ICoreWebView2ContextMenuItemCollection> items;
            if (args && SUCCEEDED(args->get_MenuItems(items.put())) && items) remove_bypassing_items(*items.get());
            return S_OK;
          })
          .get(),
      &token));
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

EngineKey engine_key(KeyChord chord) {
  if (chord.key >= VK_BROWSER_BACK && chord.key <= VK_BROWSER_HOME) return EngineKey::Other;
  if (chord.alt) {
    const bool back_or_forward = !chord.control && (chord.key == VK_LEFT || chord.key == VK_RIGHT);
    return back_or_forward ? EngineKey::Other : EngineKey::None;
  }
  switch (chord.key) {
    case VK_F5: return EngineKey::Reload;
    case VK_F3:   // find again
    case VK_F12:  // developer tools
      return EngineKey::Other;
    default: break;
  }
  if (!chord.control) return EngineKey::None;
  switch (chord.key) {
    case 'R': return EngineKey::Reload;
    case VK_OEM_PLUS:
    case VK_OEM_MINUS:
    case VK_ADD:
    case VK_SUBTRACT:
    case '0':
    case VK_NUMPAD0:
      return EngineKey::Zoom;
    case 'F':
    case 'G':
    case 'P':
      return EngineKey::Other;  // find, find again, print
    case 'C':
    case 'I':
    case 'J':
      // Developer tools; without Shift, copy and the like.
      return chord.shift ? EngineKey::Other : EngineKey::None;
    default:
      return EngineKey::None;
  }
}

bool bypasses_rules(std::wstring_view menu_item) {
  // Saving goes to a file the program's download rules never saw: the page
  // (saveAs), an image, a link, a medium (saveImageAs, saveLinkAs, ...).
  return menu_item == L"print" || menu_item.starts_with(L"save");
}

void limit_engine_ui(ICoreWebView2& view, ICoreWebView2Settings* settings, ICoreWebView2Controller& controller,
                     EngineUi allowed) {
  deny_permissions(view);
  const bool menu = allowed.context_menu && limit_context_menu(view);
  if (settings) settings->put_AreDefaultContextMenusEnabled(menu ? TRUE : FALSE);
  const auto settings3 = ComPtr<ICoreWebView2Settings>(settings).as<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3);
  if (!allowed.browser_keys && settings3 && SUCCEEDED(settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE))) return;
  filter_browser_keys(controller, allowed.browser_keys);
}

}  // namespace tavoru::win32::webview2

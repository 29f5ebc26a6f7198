#pragma once

// Doubles of the Windows Runtime's toast classes, for the toasts' tests and
// the backend's.

#include <winstring.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/win32/desktop/toast_interfaces.h"
#include "platform/win32/desktop/toasts.h"

namespace tavoru::win32::toast_testing {

using namespace toast_abi;

// Doubles of the Windows Runtime's toast classes as their reference pages
// describe them: ToastNotificationManager.CreateToastNotifier(applicationId)
// gives the notifier of that AppUserModelID; ToastNotifier.Setting reports
// whether the user or a policy turned the program's toasts off and fails
// with ERROR_NOT_FOUND (0x80070490) for an id no shortcut registered;
// XmlDocument.LoadXml takes the toast's content; the ToastNotification
// factory makes a toast of a loaded document; Show shows it. References:
// https://learn.microsoft.com/en-us/uwp/api/windows.ui.notifications.toastnotificationmanager.createtoastnotifier
// https://learn.microsoft.com/en-us/uwp/api/windows.ui.notifications.toastnotifier.setting
// https://learn.microsoft.com/en-us/uwp/api/windows.data.xml.dom.xmldocument.loadxml
// https://learn.microsoft.com/en-us/windows/apps/design/shell/tiles-and-notifications/adaptive-interactive-toasts
// https://learn.microsoft.com/en-us/windows/win32/shell/enable-desktop-toast-with-appusermodelid
template <typename... Interfaces>
struct FakeInspectable : Interfaces... {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    *object = nullptr;
    ((id == Interfaces::iid ? (*object = static_cast<Interfaces*>(this), true) : false) || ...);
    if (*object == nullptr && id == IID_IUnknown) *object = static_cast<first_t*>(this);
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }  // owned by the test
  HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }

  using first_t = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  ULONG references = 1;
};

std::wstring text_of(HSTRING string) {
  UINT32 length = 0;
  const wchar_t* raw = WindowsGetStringRawBuffer(string, &length);
  return std::wstring(raw, length);
}

struct FakeDocument final : FakeInspectable<IXmlDocument, IXmlDocumentIO> {
  HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) override {
    loaded = text_of(xml);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE LoadXmlWithSettings(HSTRING, IInspectable*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SaveToFileAsync(IInspectable*, IInspectable**) override { return E_NOTIMPL; }
  std::wstring loaded;
};

struct FakeToast final : FakeInspectable<IToastNotification> {
  std::wstring content;
};

struct FakeNotifier final : FakeInspectable<IToastNotifier> {
  HRESULT STDMETHODCALLTYPE Show(IToastNotification* toast) override {
    shown.push_back(static_cast<FakeToast*>(toast)->content);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Hide(IToastNotification*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_Setting(NotificationSetting* value) override {
    if (FAILED(setting_result)) return setting_result;
    *value = setting;
    return S_OK;
  }
  HRESULT setting_result = S_OK;
  NotificationSetting setting = NotificationSetting::Enabled;
  std::vector<std::wstring> shown;
};

struct FakeToastSystem {
  struct Manager final : FakeInspectable<IToastNotificationManagerStatics> {
    HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING id, IToastNotifier** made) override {
      system->notifier_ids.push_back(text_of(id));
      system->notifier.AddRef();
      *made = &system->notifier;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTemplateContent(int, IXmlDocument**) override { return E_NOTIMPL; }
    FakeToastSystem* system = nullptr;
  };
  struct Factory final : FakeInspectable<IToastNotificationFactory> {
    HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content, IToastNotification** made) override {
      system->toast.content = static_cast<FakeDocument*>(content)->loaded;
      system->toast.AddRef();
      *made = &system->toast;
      return S_OK;
    }
    FakeToastSystem* system = nullptr;
  };

  FakeToastSystem() {
    manager.system = this;
    factory.system = this;
  }

  RuntimeClasses classes() {
    RuntimeClasses made;
    made.factory = [this](const wchar_t* name, REFIID id, void** object) -> HRESULT {
      if (!has_toasts) return REGDB_E_CLASSNOTREG;
      if (std::wstring_view(name) == kToastManagerClass) return manager.QueryInterface(id, object);
      if (std::wstring_view(name) == kToastClass) return factory.QueryInterface(id, object);
      return REGDB_E_CLASSNOTREG;
    };
    made.activate = [this](const wchar_t* name, IInspectable** object) -> HRESULT {
      if (std::wstring_view(name) != kXmlDocumentClass) return REGDB_E_CLASSNOTREG;
      documents.emplace_back(std::make_unique<FakeDocument>());
      *object = static_cast<IXmlDocument*>(documents.back().get());
      return S_OK;
    };
    return made;
  }

  bool has_toasts = true;
  Manager manager;
  Factory factory;
  FakeNotifier notifier;
  FakeToast toast;
  std::vector<std::unique_ptr<FakeDocument>> documents;
  std::vector<std::wstring> notifier_ids;
};

}  // namespace tavoru::win32::toast_testing

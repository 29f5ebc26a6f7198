#pragma once

// The few Windows Runtime interfaces a desktop program needs to show a
// toast, at their ABI (the cross compiler's headers do not carry them).
// Interfaces whose methods the program never calls are declared empty:
// pointers to them are only handed on. Each carries its interface
// identifier.

#include <windows.h>
#include <hstring.h>
#include <inspectable.h>

namespace tavoru::win32::toast_abi {

// Windows.UI.Notifications.NotificationSetting
enum class NotificationSetting : int {
  Enabled = 0,
  DisabledForApplication = 1,
  DisabledForUser = 2,
  DisabledByGroupPolicy = 3,
  DisabledByManifest = 4,
};

struct IXmlDocument : IInspectable {
  static constexpr IID iid = {0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};
};

struct IXmlDocumentIO : IInspectable {
  static constexpr IID iid = {0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};
  virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadXmlWithSettings(HSTRING xml, IInspectable* settings) = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveToFileAsync(IInspectable* file, IInspectable** operation) = 0;
};

struct IToastNotification : IInspectable {
  static constexpr IID iid = {0x997e2675, 0x059e, 0x4e60, {0x8b, 0x06, 0x17, 0x60, 0x91, 0x7c, 0x8b, 0x80}};
};

struct IToastNotificationFactory : IInspectable {
  static constexpr IID iid = {0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content, IToastNotification** toast) = 0;
};

struct IToastNotifier : IInspectable {
  static constexpr IID iid = {0x75927b93, 0x03f3, 0x41ec, {0x91, 0xd3, 0x6e, 0x5b, 0xac, 0x1b, 0x38, 0xe7}};
  virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* toast) = 0;
  virtual HRESULT STDMETHODCALLTYPE Hide(IToastNotification* toast) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Setting(NotificationSetting* setting) = 0;
};

struct IToastNotificationManagerStatics : IInspectable {
  static constexpr IID iid = {0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** notifier) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING application_id, IToastNotifier** notifier) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTemplateContent(int type, IXmlDocument** content) = 0;
};

// "notificationactivationcallback.h": what the system calls on the
// program's activator class for a click on one of its toasts.
struct NOTIFICATION_USER_INPUT_DATA {
  LPCWSTR Key;
  LPCWSTR Value;
};

struct INotificationActivationCallback : IUnknown {
  static constexpr IID iid = {0x53e31837, 0x6600, 0x4a81, {0x93, 0x95, 0x75, 0xcf, 0xfe, 0x74, 0x6f, 0x94}};
  virtual HRESULT STDMETHODCALLTYPE Activate(LPCWSTR app_user_model_id, LPCWSTR invoked_args,
                                             const NOTIFICATION_USER_INPUT_DATA* data, ULONG count) = 0;
};

inline constexpr wchar_t kToastManagerClass[] = L"Windows.UI.Notifications.ToastNotificationManager";
inline constexpr wchar_t kToastClass[] = L"Windows.UI.Notifications.ToastNotification";
inline constexpr wchar_t kXmlDocumentClass[] = L"Windows.Data.Xml.Dom.XmlDocument";

}  // namespace tavoru::win32::toast_abi

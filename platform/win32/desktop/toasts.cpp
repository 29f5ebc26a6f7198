#include "platform/win32/desktop/toasts.h"

#include <roapi.h>
#include <winstring.h>

#include <cstdio>
#include <utility>

#include "platform/win32/desktop/toast_interfaces.h"
#include "platform/win32/system/wide_text.h"

namespace tavoru::win32 {

namespace {

using namespace toast_abi;

class WindowsString {
 public:
  explicit WindowsString(std::wstring_view text) {
    if (FAILED(WindowsCreateString(text.data(), static_cast<UINT32>(text.size()), &string_))) string_ = nullptr;
  }
  ~WindowsString() { WindowsDeleteString(string_); }
  WindowsString(const WindowsString&) = delete;
  WindowsString& operator=(const WindowsString&) = delete;
  HSTRING get() const { return string_; }

 private:
  HSTRING string_ = nullptr;
};

std::string hresult_text(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

base::Status failed(const char* what, HRESULT result) {
  return base::Status::failure(std::string(what) + " (" + hresult_text(result) + ")");
}

// XML 1.0 text: markup escaped, and the control characters it cannot hold
// (all below U+0020 but tab, line feed and carriage return) as blanks.
void append_text(std::wstring& xml, std::string_view utf8) {
  for (const wchar_t unit : to_wide(utf8)) {
    switch (unit) {
      case L'&': xml += L"&amp;"; break;
      case L'<': xml += L"&lt;"; break;
      case L'>': xml += L"&gt;"; break;
      case L'"': xml += L"&quot;"; break;
      default:
        xml += (unit < 0x20 && unit != L'\t' && unit != L'\n' && unit != L'\r') ? L' ' : unit;
    }
  }
}

}  // namespace

RuntimeClasses system_runtime_classes() {
  RuntimeClasses classes;
  classes.factory = [](const wchar_t* class_name, REFIID id, void** factory) {
    const WindowsString name(class_name);
    return RoGetActivationFactory(name.get(), id, factory);
  };
  classes.activate = [](const wchar_t* class_name, IInspectable** instance) {
    const WindowsString name(class_name);
    return RoActivateInstance(name.get(), instance);
  };
  return classes;
}

std::wstring toast_xml(std::string_view title, std::string_view body, const std::optional<ToastButton>& button) {
  std::wstring xml = L"<toast><visual><binding template=\"ToastGeneric\"><text>";
  append_text(xml, title);
  xml += L"</text><text>";
  append_text(xml, body);
  xml += L"</text></binding></visual>";
  if (button) {
    // A foreground action: the system activates the program's activator
    // with the button's arguments.
    xml += L"<actions><action content=\"";
    append_text(xml, button->label);
    xml += L"\" arguments=\"";
    append_text(xml, button->arguments);
    xml += L"\"/></actions>";
  }
  xml += L"</toast>";
  return xml;
}

Toasts::Toasts(RuntimeClasses classes, ComPtr<IToastNotifier> notifier)
    : classes_(std::move(classes)), notifier_(std::move(notifier)) {}

Toasts::~Toasts() = default;

base::Result<std::unique_ptr<Toasts>> Toasts::create(const std::wstring& app_id, RuntimeClasses classes) {
  using Made = base::Result<std::unique_ptr<Toasts>>;
  ComPtr<IToastNotificationManagerStatics> manager;
  HRESULT result = classes.factory(kToastManagerClass, IToastNotificationManagerStatics::iid, manager.put_void());
  if (FAILED(result)) return Made::failure(failed("no toast notifications", result).error());
  ComPtr<IToastNotifier> notifier;
  const WindowsString id(app_id);
  result = manager->CreateToastNotifierWithId(id.get(), notifier.put());
  if (FAILED(result)) return Made::failure(failed("no toasts for this program", result).error());
  return std::unique_ptr<Toasts>(new Toasts(std::move(classes), std::move(notifier)));
}

base::Status Toasts::show(const std::string& title, const std::string& body, const std::optional<ToastButton>& button) {
  // The setting is also where the system tells that it does not know the
  // program's id (no shortcut carries it).
  NotificationSetting setting = NotificationSetting::Enabled;
  HRESULT result = notifier_->get_Setting(&setting);
  if (FAILED(result)) return failed("the system does not show toasts for this program", result);
  if (setting != NotificationSetting::Enabled) return base::Status::failure("toasts are turned off for this program");

  ComPtr<IInspectable> document;
  result = classes_.activate(kXmlDocumentClass, document.put());
  if (FAILED(result)) return failed("no XML document for the toast", result);
  ComPtr<IXmlDocumentIO> loader;
  result = document->QueryInterface(IXmlDocumentIO::iid, loader.put_void());
  if (FAILED(result)) return failed("no XML document for the toast", result);
  const WindowsString xml(toast_xml(title, body, button));
  result = loader->LoadXml(xml.get());
  if (FAILED(result)) return failed("the toast's content was refused", result);
  ComPtr<IXmlDocument> content;
  result = document->QueryInterface(IXmlDocument::iid, content.put_void());
  if (FAILED(result)) return failed("no XML document for the toast", result);

  ComPtr<IToastNotificationFactory> factory;
  result = classes_.factory(kToastClass, IToastNotificationFactory::iid, factory.put_void());
  if (FAILED(result)) return failed("no toast notifications", result);
  ComPtr<IToastNotification> toast;
  result = factory->CreateToastNotification(content.get(), toast.put());
  if (FAILED(result)) return failed("the toast could not be made", result);
  result = notifier_->Show(toast.get());
  if (FAILED(result)) return failed("the toast was not shown", result);
  return base::Status::success();
}

}  // namespace tavoru::win32

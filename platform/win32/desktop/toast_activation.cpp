#include "platform/win32/desktop/toast_activation.h"

#include <objbase.h>

#include <atomic>
#include <utility>

#include "platform/win32/desktop/toast_interfaces.h"
#include "platform/win32/system/system_error.h"
#include "platform/win32/system/timers.h"

namespace tavoru::win32 {

namespace {

using toast_abi::INotificationActivationCallback;
using toast_abi::NOTIFICATION_USER_INPUT_DATA;

constexpr wchar_t kActivatorClass[] = TAVORU_TOAST_ACTIVATOR_CLSID;

template <class Interface>
class Counted : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~Counted() = default;
  HRESULT answer(REFIID iid, const IID& own, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, own)) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_ = 1;
};

class Callback final : public Counted<INotificationActivationCallback> {
 public:
  explicit Callback(std::weak_ptr<ToastClick> on_click) : on_click_(std::move(on_click)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return answer(iid, INotificationActivationCallback::iid, object);
  }
  // A click on the toast's body or on its button, whose arguments come as
  // `invoked`; the program's toasts carry no inputs. Inside COM's call
  // nothing that may show a window runs.
  HRESULT STDMETHODCALLTYPE Activate(LPCWSTR, LPCWSTR invoked, const NOTIFICATION_USER_INPUT_DATA*, ULONG) override {
    run_later(std::chrono::milliseconds(0), [weak = on_click_, arguments = std::wstring(invoked ? invoked : L"")] {
      if (const auto on_click = weak.lock(); on_click && *on_click) (*on_click)(arguments);
    });
    return S_OK;
  }

 private:
  std::weak_ptr<ToastClick> on_click_;  // gone with the activator
};

class Factory final : public Counted<IClassFactory> {
 public:
  explicit Factory(std::weak_ptr<ToastClick> on_click) : on_click_(std::move(on_click)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return answer(iid, IID_IClassFactory, object);
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* callback = new Callback(on_click_);
    const HRESULT result = callback->QueryInterface(iid, object);
    callback->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  std::weak_ptr<ToastClick> on_click_;
};

std::wstring class_text(const CLSID& id) {
  wchar_t text[40] = {};
  StringFromGUID2(id, text, 40);
  return text;
}

class Key {
 public:
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  LSTATUS create(const std::wstring& path) {
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                           nullptr);
  }
  std::wstring read(const wchar_t* name) const {
    wchar_t value[MAX_PATH * 2] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return {};
    }
    return value;
  }
  void remove(const wchar_t* name) { RegDeleteValueW(key_, name); }
  LSTATUS write(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
    return RegSetValueExW(key_, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
};

// The executable a LocalServer32 command line starts: its first word,
// quoted or not.
std::filesystem::path server_of(const std::wstring& command) {
  if (command.empty()) return {};
  if (command.front() == L'"') {
    const auto end = command.find(L'"', 1);
    return command.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
  }
  return command.substr(0, command.find(L' '));
}

}  // namespace

CLSID toast_activator_class() {
  CLSID id{};
  CLSIDFromString(kActivatorClass, &id);
  return id;
}

base::Status register_toast_activation(const ToastRegistration& registration) {
  const std::wstring activator = class_text(registration.activator);
  Key server;
  Key app;
  if (const LSTATUS made = server.create(L"Software\\Classes\\CLSID\\" + activator + L"\\LocalServer32");
      made != ERROR_SUCCESS) {
    return base::Status::failure("toast activator class: " + describe_system_error(static_cast<DWORD>(made)));
  }
  if (const LSTATUS made = app.create(L"Software\\Classes\\AppUserModelId\\" + registration.app_id);
      made != ERROR_SUCCESS) {
    return base::Status::failure("AppUserModelID: " + describe_system_error(static_cast<DWORD>(made)));
  }
  std::error_code ignored;
  const std::filesystem::path registered = server_of(server.read(nullptr));
  if (app.read(L"CustomActivator") == activator && !registered.empty() &&
      std::filesystem::is_regular_file(registered, ignored)) {
    return base::Status::success();
  }
  // COM starts the server with "-Embedding" after the command line.
  LSTATUS written = server.write(nullptr, L"\"" + registration.executable.wstring() + L"\"");
  if (written == ERROR_SUCCESS) written = app.write(L"DisplayName", registration.display_name, REG_EXPAND_SZ);
  if (written == ERROR_SUCCESS && !registration.icon.empty()) {
    written = app.write(L"IconUri", registration.icon.wstring(), REG_EXPAND_SZ);
  } else if (written == ERROR_SUCCESS) {
    app.remove(L"IconUri");  // an earlier copy's image may have gone with it
  }
  if (written == ERROR_SUCCESS) written = app.write(L"CustomActivator", activator);
  if (written != ERROR_SUCCESS) {
    return base::Status::failure("toast registration: " + describe_system_error(static_cast<DWORD>(written)));
  }
  return base::Status::success();
}

base::Result<std::unique_ptr<ToastActivator>> ToastActivator::start(const CLSID& activator,
                                                                    ToastClick on_click) {
  using Started = base::Result<std::unique_ptr<ToastActivator>>;
  auto clicked = std::make_shared<ToastClick>(std::move(on_click));
  auto factory = new Factory(clicked);
  DWORD cookie = 0;
  const HRESULT registered =
      CoRegisterClassObject(activator, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  factory->Release();  // COM holds it while registered
  if (FAILED(registered)) {
    return Started::failure("toast activator: " + describe_system_error(static_cast<DWORD>(registered)));
  }
  return std::unique_ptr<ToastActivator>(new ToastActivator(cookie, std::move(clicked)));
}

ToastActivator::~ToastActivator() { CoRevokeClassObject(cookie_); }

}  // namespace tavoru::win32

#include "platform/win32/system/network_watch.h"

#include <netlistmgr.h>
#include <ocidl.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/win32/system/system_error.h"

namespace tavoru::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"tavoru.network-watch";
constexpr UINT kCameBack = WM_APP + 1;

std::string failure_text(const char* what, HRESULT result) {
  return std::string(what) + ": " + describe_system_error(static_cast<unsigned long>(result));
}

}  // namespace

// The subscriber the network list holds; the connection point may keep it,
// and call it, after the watch has gone, so the watch's end only silences it.
class NetworkWatch::Sink final : public INetworkListManagerEvents {
 public:
  explicit Sink(HWND window) : window_(window) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (id == IID_IUnknown || id == __uuidof(INetworkListManagerEvents)) {
      *object = static_cast<INetworkListManagerEvents*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // On whatever thread the network list calls from: only posts.
  HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY connectivity) override {
    constexpr auto kInternet = NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_INTERNET;
    if ((connectivity & kInternet) == 0) return S_OK;
    const std::lock_guard lock(mutex_);
    if (window_ != nullptr) PostMessageW(window_, kCameBack, 0, 0);
    return S_OK;
  }

  // Once this returns, nothing more is posted.
  void silence() {
    const std::lock_guard lock(mutex_);
    window_ = nullptr;
  }

 private:
  std::atomic<ULONG> references_{1};
  std::mutex mutex_;
  HWND window_;
};

NetworkWatch::NetworkWatch(std::function<void()> came_back) : came_back_(std::move(came_back)) {}

base::Result<std::unique_ptr<NetworkWatch>> NetworkWatch::start(IUnknown* network_list,
                                                                 std::function<void()> came_back) {
  using Started = base::Result<std::unique_ptr<NetworkWatch>>;
  if (network_list == nullptr) return Started::failure("no network list");
  ComPtr<IConnectionPointContainer> container;
  HRESULT result = network_list->QueryInterface(__uuidof(IConnectionPointContainer), container.put_void());
  if (FAILED(result)) return Started::failure(failure_text("network list events", result));

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &NetworkWatch::on_message;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kWindowClass;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return Started::failure("network watch window class: " + describe_system_error(GetLastError()));
  }
  std::unique_ptr<NetworkWatch> watch(new NetworkWatch(std::move(came_back)));
  watch->window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
  if (watch->window_ == nullptr) return Started::failure("network watch window: " + describe_system_error(GetLastError()));
  SetWindowLongPtrW(watch->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(watch.get()));

  result = container->FindConnectionPoint(__uuidof(INetworkListManagerEvents), watch->point_.put());
  if (FAILED(result)) return Started::failure(failure_text("network list events", result));
  watch->sink_ = ComPtr<Sink>::adopt(new Sink(watch->window_));
  result = watch->point_->Advise(watch->sink_.get(), &watch->cookie_);
  if (FAILED(result)) return Started::failure(failure_text("network list subscription", result));
  return watch;
}

base::Result<std::unique_ptr<NetworkWatch>> NetworkWatch::start_on_system(std::function<void()> came_back) {
  ComPtr<IUnknown> manager;
  const HRESULT made = CoCreateInstance(__uuidof(NetworkListManager), nullptr, CLSCTX_ALL, IID_IUnknown, manager.put_void());
  if (FAILED(made)) return base::Result<std::unique_ptr<NetworkWatch>>::failure(failure_text("network list", made));
  return start(manager.get(), std::move(came_back));
}

NetworkWatch::~NetworkWatch() {
  if (sink_) sink_->silence();
  if (point_ && cookie_ != 0) point_->Unadvise(cookie_);
  // Changes posted and not yet dispatched go with the window.
  if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT CALLBACK NetworkWatch::on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kCameBack) return DefWindowProcW(window, message, wparam, lparam);
  const auto* watch = reinterpret_cast<const NetworkWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (watch == nullptr || !watch->came_back_) return 0;
  // The handler may end the watch, and its own function with it.
  const auto came_back = watch->came_back_;
  try {
    came_back();
  } catch (...) {
    // Nothing may unwind into the system's message dispatch.
  }
  return 0;
}

}  // namespace tavoru::win32

#include "platform/win32/system/network_watch.h"

#include <netlistmgr.h>
#include <ocidl.h>

#include <atomic>
#include <utility>

#include "platform/win32/system/system_error.h"

namespace tavoru::win32 {

// The subscriber the network list holds; the connection point may keep it
// after the watch has gone, so the watch's end only silences it.
class NetworkWatch::Sink final : public INetworkListManagerEvents {
 public:
  explicit Sink(std::function<void()> came_back) : came_back_(std::move(came_back)) {}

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

  HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY connectivity) override {
    constexpr auto kInternet = NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_INTERNET;
    if ((connectivity & kInternet) == 0 || !came_back_) return S_OK;
    try {
      came_back_();
    } catch (...) {
      // Nothing may unwind into the system's event delivery.
    }
    return S_OK;
  }

  void silence() { came_back_ = nullptr; }

 private:
  std::atomic<ULONG> references_{1};
  std::function<void()> came_back_;
};

base::Result<std::unique_ptr<NetworkWatch>> NetworkWatch::start(IUnknown* network_list,
                                                                 std::function<void()> came_back) {
  using Started = base::Result<std::unique_ptr<NetworkWatch>>;
  if (network_list == nullptr) return Started::failure("no network list");
  IConnectionPointContainer* container = nullptr;
  HRESULT result = network_list->QueryInterface(__uuidof(IConnectionPointContainer), reinterpret_cast<void**>(&container));
  if (FAILED(result)) return Started::failure("network list events: " + describe_system_error(static_cast<unsigned long>(result)));
  std::unique_ptr<NetworkWatch> watch(new NetworkWatch);
  result = container->FindConnectionPoint(__uuidof(INetworkListManagerEvents), &watch->point_);
  container->Release();
  if (FAILED(result)) return Started::failure("network list events: " + describe_system_error(static_cast<unsigned long>(result)));
  watch->sink_ = new Sink(std::move(came_back));
  result = watch->point_->Advise(watch->sink_, &watch->cookie_);
  if (FAILED(result)) return Started::failure("network list subscription: " + describe_system_error(static_cast<unsigned long>(result)));
  return watch;
}

base::Result<std::unique_ptr<NetworkWatch>> NetworkWatch::start_on_system(std::function<void()> came_back) {
  IUnknown* manager = nullptr;
  const HRESULT made =
      CoCreateInstance(__uuidof(NetworkListManager), nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&manager));
  if (FAILED(made)) {
    return base::Result<std::unique_ptr<NetworkWatch>>::failure("network list: " + describe_system_error(static_cast<unsigned long>(made)));
  }
  auto watch = start(manager, std::move(came_back));
  manager->Release();
  return watch;
}

NetworkWatch::~NetworkWatch() {
  if (sink_ != nullptr) sink_->silence();
  if (point_ != nullptr) {
    if (cookie_ != 0) point_->Unadvise(cookie_);
    point_->Release();
  }
  if (sink_ != nullptr) sink_->Release();
}

}  // namespace tavoru::win32

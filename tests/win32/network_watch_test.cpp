#include "platform/win32/system/network_watch.h"

#include <gtest/gtest.h>
#include <netlistmgr.h>
#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "test_support.h"

namespace tavoru::win32 {
namespace {

// The network list manager as its reference describes it: a connection point
// container whose INetworkListManagerEvents point takes one subscriber per
// Advise, gives it a cookie, and raises ConnectivityChanged with the new
// NLM_CONNECTIVITY flags on every change. References:
// https://learn.microsoft.com/en-us/windows/win32/api/netlistmgr/nf-netlistmgr-inetworklistmanagerevents-connectivitychanged
// https://learn.microsoft.com/en-us/windows/win32/api/netlistmgr/ne-netlistmgr-nlm_connectivity
// https://learn.microsoft.com/en-us/windows/win32/api/ocidl/nf-ocidl-iconnectionpoint-advise
class FakeNetworkList final : public IConnectionPointContainer, public IConnectionPoint {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == IID_IUnknown || id == __uuidof(IConnectionPointContainer)) {
      *object = static_cast<IConnectionPointContainer*>(this);
    } else if (id == __uuidof(IConnectionPoint)) {
      *object = static_cast<IConnectionPoint*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }  // lives on the test's stack

  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID id, IConnectionPoint** point) override {
    if (id != __uuidof(INetworkListManagerEvents)) {
      *point = nullptr;
      return CONNECT_E_NOCONNECTION;
    }
    *point = this;
    AddRef();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* subscriber, DWORD* cookie) override {
    INetworkListManagerEvents* events = nullptr;
    if (FAILED(subscriber->QueryInterface(__uuidof(INetworkListManagerEvents), reinterpret_cast<void**>(&events)))) {
      return CONNECT_E_CANNOTCONNECT;
    }
    this->events = events;
    *cookie = 7;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    if (cookie != 7 || events == nullptr) return CONNECT_E_NOCONNECTION;
    unadvised = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  ULONG references = 1;
  INetworkListManagerEvents* events = nullptr;  // kept after Unadvise, as a slow list may
  bool unadvised = false;
};

TEST(NetworkWatch, EachChangeThatLeavesInternetConnectivityCallsTheHandlerAndNothingAfterTheWatchEnds) {
  FakeNetworkList list;
  int calls = 0;
  auto watch = NetworkWatch::start(static_cast<IConnectionPointContainer*>(&list), [&] { ++calls; });
  ASSERT_TRUE(watch.ok()) << watch.error();
  ASSERT_NE(list.events, nullptr);
  const auto dispatch = [] { testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(20)); };

  const std::pair<NLM_CONNECTIVITY, int> changes[] = {
      {NLM_CONNECTIVITY_DISCONNECTED, 0},
      {static_cast<NLM_CONNECTIVITY>(NLM_CONNECTIVITY_IPV4_NOTRAFFIC | NLM_CONNECTIVITY_IPV6_NOTRAFFIC), 0},
      {NLM_CONNECTIVITY_IPV4_LOCALNETWORK, 0},
      {NLM_CONNECTIVITY_IPV4_INTERNET, 1},
      {static_cast<NLM_CONNECTIVITY>(NLM_CONNECTIVITY_IPV4_LOCALNETWORK | NLM_CONNECTIVITY_IPV6_INTERNET), 1},
  };
  for (const auto& [connectivity, expected] : changes) {
    calls = 0;
    EXPECT_EQ(list.events->ConnectivityChanged(connectivity), S_OK);
    dispatch();
    EXPECT_EQ(calls, expected) << connectivity;
  }

  watch.value().reset();
  EXPECT_TRUE(list.unadvised);
  calls = 0;
  list.events->ConnectivityChanged(NLM_CONNECTIVITY_IPV4_INTERNET);
  dispatch();
  EXPECT_EQ(calls, 0);
  list.events->Release();
}

// A subscriber outside a single-threaded apartment is called on the list's
// own threads: "Calls to methods of objects in the multithreaded apartment
// can be run on any thread in the apartment. There is no serialization of
// calls" (Multithreaded Apartments,
// https://learn.microsoft.com/en-us/windows/win32/com/multithreaded-apartments).
// So changes keep coming from another thread while the watch ends, and the
// list may call the subscriber after Unadvise, as the fake above does.
TEST(NetworkWatch, ChangesFromAnotherThreadReachTheHandlerOnTheWatchingThreadAndNoneOnceTheWatchHasEnded) {
  FakeNetworkList list;
  const DWORD watching_thread = GetCurrentThreadId();
  std::atomic<bool> ended{false};
  std::atomic<int> calls{0};
  std::atomic<int> elsewhere{0};
  std::atomic<int> late{0};
  auto watch = NetworkWatch::start(static_cast<IConnectionPointContainer*>(&list), [&] {
    if (GetCurrentThreadId() != watching_thread) ++elsewhere;
    // The call the watch's end waits for takes its time: a handler still
    // running when the end has returned is late too.
    if (++calls == 20) Sleep(100);
    if (ended) ++late;
  });
  ASSERT_TRUE(watch.ok()) << watch.error();
  ASSERT_NE(list.events, nullptr);

  std::atomic<bool> stop{false};
  std::atomic<int> raised{0};
  std::thread network([&] {
    while (!stop) {
      list.events->ConnectivityChanged(NLM_CONNECTIVITY_IPV4_INTERNET);
      ++raised;
      Sleep(1);
    }
  });
  EXPECT_TRUE(testing::pump_messages_until([&] { return calls >= 20; }, std::chrono::seconds(10)));
  watch.value().reset();
  ended = true;
  const int raised_at_end = raised;
  testing::pump_messages_until([&] { return raised >= raised_at_end + 50; }, std::chrono::seconds(10));
  stop = true;
  network.join();
  testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(50));

  EXPECT_GE(calls, 20);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(late, 0);
  list.events->Release();
}

TEST(NetworkWatch, AnObjectWithoutTheNetworkListsEventsIsAFailure) {
  struct Plain final : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  } plain;
  EXPECT_FALSE(NetworkWatch::start(&plain, [] {}).ok());
}

}  // namespace
}  // namespace tavoru::win32

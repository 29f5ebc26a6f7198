#pragma once

// Tells when the computer reaches the internet again. Windows' network list
// raises ConnectivityChanged on every change of the connectivity: through
// the subscribing thread's message loop when that thread is in a
// single-threaded apartment, on any thread of the pool otherwise, and at any
// moment, even while the watch is ending. The watch hands each change to
// the thread that started it, as a message to a window of its own, so the
// handler never runs beside that thread's other work, nor once the watch
// has ended.

#include <windows.h>
#include <ocidl.h>
#include <unknwn.h>

#include <functional>
#include <memory>

#include "base/result.h"
#include "platform/win32/system/com_ptr.h"

namespace tavoru::win32 {

class NetworkWatch {
 public:
  // Subscribes to `network_list`, an object with the network list's
  // connection point for its events; `came_back` runs on each change that
  // leaves the computer with internet connectivity, from the calling
  // thread's message dispatch.
  static base::Result<std::unique_ptr<NetworkWatch>> start(IUnknown* network_list, std::function<void()> came_back);
  // The same on the system's network list manager.
  static base::Result<std::unique_ptr<NetworkWatch>> start_on_system(std::function<void()> came_back);
  // No handler runs once this has returned.
  ~NetworkWatch();
  NetworkWatch(const NetworkWatch&) = delete;
  NetworkWatch& operator=(const NetworkWatch&) = delete;

  class Sink;

 private:
  explicit NetworkWatch(std::function<void()> came_back);
  static LRESULT CALLBACK on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  std::function<void()> came_back_;
  // Message-only, on the starting thread: where the sink sends each change.
  HWND window_ = nullptr;
  ComPtr<IConnectionPoint> point_;
  ComPtr<Sink> sink_;
  DWORD cookie_ = 0;
};

}  // namespace tavoru::win32

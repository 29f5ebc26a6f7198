#pragma once

// Tells when the computer reaches the internet again. Windows' network list
// raises ConnectivityChanged on every change of the connectivity, on the
// apartment thread that subscribed, through its message loop.

#include <windows.h>
#include <ocidl.h>
#include <unknwn.h>

#include <functional>
#include <memory>

#include "base/result.h"

namespace tavoru::win32 {

class NetworkWatch {
 public:
  // Subscribes to `network_list`, an object with the network list's
  // connection point for its events; `came_back` runs on each change that
  // leaves the computer with internet connectivity.
  static base::Result<std::unique_ptr<NetworkWatch>> start(IUnknown* network_list, std::function<void()> came_back);
  // The same on the system's network list manager.
  static base::Result<std::unique_ptr<NetworkWatch>> start_on_system(std::function<void()> came_back);
  ~NetworkWatch();
  NetworkWatch(const NetworkWatch&) = delete;
  NetworkWatch& operator=(const NetworkWatch&) = delete;

  class Sink;

 private:
  NetworkWatch() = default;

  IConnectionPoint* point_ = nullptr;
  Sink* sink_ = nullptr;
  DWORD cookie_ = 0;
};

}  // namespace tavoru::win32

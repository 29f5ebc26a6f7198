#pragma once

// One instance per user session: a named mutex marks the running instance,
// and its hidden hand-off window receives a later start's working directory
// and command line as WM_COPYDATA.

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>

#include "base/handoff.h"

namespace tavoru::win32 {

using HandoffHandler = std::function<void(base::Handoff handoff)>;

class InstanceGuard {
 public:
  // Takes over `mutex` (owned, may be null) and creates the hand-off window.
  InstanceGuard(HANDLE mutex, const base::InstanceNames& names, HandoffHandler on_handoff);
  // Destroys the hand-off window, then releases and closes the mutex.
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // Null when the window could not be made; later starts then find nothing
  // to hand over to and give up.
  HWND handoff_window() const { return window_; }

  // WM_CLOSE to the hand-off window (the installer's way to end a running
  // client before it replaces its files) calls `handler`; without one the
  // request is ignored.
  void set_exit_request_handler(std::function<void()> handler) { on_exit_request_ = std::move(handler); }

 private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void deliver(base::Handoff handoff) const;
  void request_exit() const;

  HANDLE mutex_;
  HandoffHandler on_handoff_;
  std::function<void()> on_exit_request_;
  HWND window_ = nullptr;
  std::wstring window_class_;
};

// Becomes the running instance and returns its guard, or hands this
// process's working directory and command line over to the running instance
// and returns null: the caller then ends with the hand-off policy's exit code,
// having created nothing. Call it on the thread that will dispatch messages.
// Before it hands over, a later start lets the running instance's process
// take the foreground (`grant`, the system's AllowSetForegroundWindow), which
// it could not from the background.
using ForegroundGrant = std::function<BOOL(DWORD process_id)>;
std::unique_ptr<InstanceGuard> acquire_instance(std::string_view identifier, HandoffHandler on_handoff,
                                                const ForegroundGrant& grant = AllowSetForegroundWindow);

}  // namespace tavoru::win32

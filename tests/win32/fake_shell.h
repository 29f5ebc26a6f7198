#pragma once

// Desktop shell windows for tests.

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace tavoru::win32::testing {

// Wine has no desktop shell windows: the test makes its own Progman, WorkerW
// and SHELLDLL_DefView windows. These are visible to every process on the
// desktop, so these tests run alone (see the resource lock in CMake).
// The windows are found the way the shell's are: by class name, top level
// first ("EnumWindows function",
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-enumwindows;
// "FindWindowExW function",
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-findwindowexw).
// Microsoft does not document Progman's 0x052C request; the double answers it
// at once, as SendMessageTimeoutW waits for
// (https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-sendmessagetimeoutw).
enum class IconView { InProgman, InWorker, InWorkerMadeOnRequest, Nowhere };

struct FakeShell {
  static inline FakeShell* current = nullptr;

  bool with_progman = true;
  IconView icons = IconView::InProgman;
  HWND progman = nullptr;
  HWND worker = nullptr;
  std::vector<HWND> windows;
  int spawn_requests = 0;

  static LRESULT CALLBACK progman_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == 0x052C && current != nullptr) {
      ++current->spawn_requests;
      if (current->icons == IconView::InWorkerMadeOnRequest) current->worker = current->make_worker(true);
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  static void register_classes() {
    static const bool registered = [] {
      for (const wchar_t* name : {L"Progman", L"WorkerW", L"SHELLDLL_DefView"}) {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = std::wstring_view(name) == L"Progman" ? progman_procedure : DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = name;
        RegisterClassExW(&window_class);
      }
      return true;
    }();
    (void)registered;
  }

  HWND make(const wchar_t* class_name, HWND parent = nullptr) {
    HWND window = CreateWindowExW(0, class_name, nullptr, parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    windows.push_back(window);
    return window;
  }

  HWND make_worker(bool holding_icons) {
    HWND window = make(L"WorkerW");
    if (holding_icons) make(L"SHELLDLL_DefView", window);
    return window;
  }

  void build() {
    register_classes();
    current = this;
    if (with_progman) {
      progman = make(L"Progman");
      if (icons == IconView::InProgman) make(L"SHELLDLL_DefView", progman);
    }
    // An empty worker window beside the shell, as the real desktop has.
    make_worker(false);
    if (icons == IconView::InWorker) worker = make_worker(true);
  }

  ~FakeShell() {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) DestroyWindow(*it);
    current = nullptr;
  }
};

// The shell on a thread of its own, as the real one lives in a process of its
// own: when it ends, the windows it owned are left without an owner rather
// than destroyed with it ("DestroyWindow function",
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-destroywindow:
// owned windows of other threads are not destroyed).
class ShellThread {
 public:
  explicit ShellThread(IconView icons) {
    thread_ = std::thread([this, icons] {
      FakeShell shell;
      shell.icons = icons;
      shell.build();
      {
        std::lock_guard lock(mutex_);
        icon_host_ = icons == IconView::InProgman ? shell.progman : shell.worker;
        thread_id_ = GetCurrentThreadId();
      }
      ready_.notify_all();
      MSG message{};
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return thread_id_ != 0; });
  }
  // The shell ends: its windows go.
  ~ShellThread() {
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  ShellThread(const ShellThread&) = delete;
  ShellThread& operator=(const ShellThread&) = delete;

  // The window that holds the desktop's icon view.
  HWND icon_host() const { return icon_host_; }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  HWND icon_host_ = nullptr;
  DWORD thread_id_ = 0;
  std::thread thread_;
};

}  // namespace tavoru::win32::testing

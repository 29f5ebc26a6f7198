#include "platform/win32/desktop/desktop_attachment.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tavoru::win32 {
namespace {

// Wine has no desktop shell windows: the test makes its own Progman, WorkerW
// and SHELLDLL_DefView windows. These are visible to every process on the
// desktop, so these tests run alone (see the resource lock in CMake).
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

enum class Expected { Progman, Worker, NoOwner };

struct AttachCase {
  const char* what;
  bool with_progman;
  IconView icons;
  Expected owner;
};

TEST(DesktopAttachment, OwnerIsTheIconHostElseProgmanElseNone) {
  const AttachCase cases[] = {
      {"icon view inside Progman", true, IconView::InProgman, Expected::Progman},
      {"icon view inside a worker window", true, IconView::InWorker, Expected::Worker},
      {"worker window made in answer to the request", true, IconView::InWorkerMadeOnRequest, Expected::Worker},
      {"no icon view anywhere", true, IconView::Nowhere, Expected::Progman},
      {"icon view in a worker, no Progman", false, IconView::InWorker, Expected::Worker},
      {"no shell at all", false, IconView::Nowhere, Expected::NoOwner},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    shell.with_progman = c.with_progman;
    shell.icons = c.icons;
    shell.build();
    HWND widget = shell.make(L"WorkerW");

    attach_widget_to_desktop(widget);

    const HWND expected = c.owner == Expected::Progman ? shell.progman
                          : c.owner == Expected::Worker ? shell.worker
                                                        : nullptr;
    ASSERT_TRUE(c.owner == Expected::NoOwner || expected != nullptr) << c.what;
    EXPECT_EQ(GetWindow(widget, GW_OWNER), expected) << c.what;
    EXPECT_EQ(GetAncestor(widget, GA_PARENT), GetDesktopWindow()) << c.what << ": stays a top-level window";
    EXPECT_EQ(shell.spawn_requests, c.with_progman ? 1 : 0) << c.what;
  }
}

}  // namespace
}  // namespace tavoru::win32

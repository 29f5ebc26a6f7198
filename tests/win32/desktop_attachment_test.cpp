#include "platform/win32/desktop/desktop_attachment.h"

#include <gtest/gtest.h>

#include "fake_shell.h"

namespace tavoru::win32 {
namespace {

using testing::FakeShell;
using testing::IconView;

enum class Expected { Progman, Worker, NoOwner };

struct AttachCase {
  const char* what;
  bool with_progman;
  IconView icons;
  Expected owner;
};

// The owner is read back as Windows reports it ("GetWindow function", GW_OWNER,
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-getwindow);
// the shell windows are the doubles in fake_shell.h.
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

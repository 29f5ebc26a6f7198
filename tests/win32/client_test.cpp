// The shipped tavoru.exe under Wine, which has no WebView2 Runtime: it
// becomes the running instance, tells the user what is missing, and ends
// with a failure once the user has read it.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "base/handoff.h"
#include "platform/win32/system/wide_text.h"
#include "platform/win32/system/window_text.h"
#include "test_support.h"

namespace tavoru::win32 {
namespace {

using namespace std::chrono_literals;
using testing::RunningProgram;

std::wstring client() { return testing::program_folder() + L"client\\tavoru.exe"; }

const base::InstanceNames kNames = base::instance_names("app.tavoru.windows");

bool guard_is_held() {
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, to_wide(kNames.lock).c_str());
  if (!mutex) return false;
  CloseHandle(mutex);
  return FindWindowW(to_wide(kNames.window_class).c_str(), to_wide(kNames.window_title).c_str()) != nullptr;
}

TEST(Client, WithoutTheRuntimeHoldsTheGuardWhileItsMessageIsUpAndEndsWithAFailure) {
  ASSERT_FALSE(guard_is_held()) << "another client is running";
  auto first = RunningProgram::start(client(), {});
  ASSERT_TRUE(first);
  const HWND box = testing::wait_for_message_box(first->id(), 20s);
  ASSERT_NE(box, nullptr) << "no message box came up";

  EXPECT_EQ(window_text(box), L"Tavoru");
  const std::string text = to_utf8(testing::message_box_text(box));
  EXPECT_EQ(text.rfind("erro ao iniciar o Tavoru: ", 0), 0u) << text;
  EXPECT_NE(text.find("Microsoft Edge WebView2 Runtime é necessário"), std::string::npos) << text;
  EXPECT_NE(text.find("https://developer.microsoft.com/microsoft-edge/webview2/"), std::string::npos) << text;
  EXPECT_TRUE(guard_is_held());

  // A later start meanwhile hands over to it and ends at once, with no box.
  const auto second = testing::run_program(client(), {L"--minimizado"}, L"");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->exit_code, 0u);
  EXPECT_LT(second->took, 10s);
  EXPECT_TRUE(IsWindow(box)) << "the first start's message is still up";

  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(first->wait(10s), std::optional<DWORD>(1));
  EXPECT_FALSE(guard_is_held());
}

TEST(Client, ACloseRequestToItsHandOffWindowEndsItWhileTheMessageIsUp) {
  auto running = RunningProgram::start(client(), {});
  ASSERT_TRUE(running);
  ASSERT_NE(testing::wait_for_message_box(running->id(), 20s), nullptr);
  const HWND handoff = FindWindowW(to_wide(kNames.window_class).c_str(), to_wide(kNames.window_title).c_str());
  ASSERT_NE(handoff, nullptr);
  PostMessageW(handoff, WM_CLOSE, 0, 0);
  const auto code = running->wait(10s);
  ASSERT_TRUE(code) << "still running";
  EXPECT_FALSE(guard_is_held());
}

}  // namespace
}  // namespace tavoru::win32

/*
 * Checks how a program keeps to one running instance per identifier. The first acquire_instance
 * returns a guard that owns a hidden window; a later start sends its working directory and
 * arguments there in a WM_COPYDATA message and gets no guard. Both sides meet through names built
 * from the identifier: "-sim" for the mutex, "-sic" for the window class and "-siw" for the window
 * title. Some tests run a separate peer program as the later start, while others replace one side
 * with a bare mutex, a raw window or handmade messages. The receiving thread has to keep handling
 * messages while a later start hands over.
 */
#include "platform/win32/desktop/instance_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/win32/system/wide_text.h"
#include "test_support.h"

namespace tavoru::win32 {
namespace {

using testing::program_folder;
using testing::run_program;
using testing::unique_identifier;

// The peer's exit code when it got the guard itself; the tests expect 0 when it handed over or
// gave up.
constexpr DWORD kBecameRunningInstance = 10;

std::wstring peer_program() { return program_folder() + L"tavoru_handoff_peer.exe"; }

// A folder with a blank and accents in its name, as users' folders have.
std::wstring working_folder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"tavoru hand-off \u00e7\u00e3o";
  // The result is ignored because the folder may exist from an earlier call: tests call this both
  // to start the peer and to compare the directory received.
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Arguments that are easily damaged on the way: a blank with an accent, an empty one, and a
// surrogate pair. D83D DE00 is the single character U+1F600, four bytes in UTF-8.
const std::vector<std::wstring> kPeerArguments = {L"--minimizado", L"com espa\u00e7o", L"",
                                                  std::wstring{L'\u00e7', wchar_t(0xD83D), wchar_t(0xDE00)}};

TEST(InstanceGuard, LaterStartHandsItsDirectoryAndArgumentsToTheRunningInstanceAndEnds) {
  const std::string id = unique_identifier("app.tavoru.guard");
  std::vector<base::Handoff> received;
  const auto guard = acquire_instance(id, [&](base::Handoff handoff) { received.push_back(std::move(handoff)); });
  ASSERT_TRUE(guard) << "the first start is the running instance";
  ASSERT_NE(guard->handoff_window(), nullptr);
  // The window a later start looks for: a hidden top-level window, found by
  // class and title (a message-only window would not be found on Windows).
  EXPECT_EQ(FindWindowW(to_wide(id + "-sic").c_str(), to_wide(id + "-siw").c_str()), guard->handoff_window());
  EXPECT_FALSE(IsWindowVisible(guard->handoff_window()));
  // A top-level window has the desktop as its parent, whereas a message-only window would report
  // another one.
  EXPECT_EQ(GetAncestor(guard->handoff_window(), GA_PARENT), GetDesktopWindow());

  // The identifier goes first, as it tells the peer which instance to look for. It is handed over
  // like any other argument.
  std::vector<std::wstring> arguments = {to_wide(id)};
  arguments.insert(arguments.end(), kPeerArguments.begin(), kPeerArguments.end());
  const auto finished = run_program(peer_program(), arguments, working_folder());
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->exit_code, 0u);

  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].working_directory, to_utf8(working_folder()));
  // The arguments received begin with the program's own path: that, the identifier and the four
  // above make six strings.
  std::vector<std::string> expected = {to_utf8(peer_program())};
  for (const auto& argument : arguments) expected.push_back(to_utf8(argument));
  EXPECT_EQ(received[0].arguments, expected);
}

// A window of a background process may not take the foreground; the process
// the user started can let another one ("AllowSetForegroundWindow function",
// learn.microsoft.com/windows/win32/api/winuser/nf-winuser-allowsetforegroundwindow).
// Wine enforces none of it, so the grant is read where it is made: the later
// start gives it to the running instance's process, before it hands over.
TEST(InstanceGuard, ALaterStartLetsTheRunningInstanceTakeTheForegroundBeforeItHandsOver) {
  const std::string id = unique_identifier("app.tavoru.foreground");
  bool handed_over = false;
  const auto guard = acquire_instance(id, [&](base::Handoff) { handed_over = true; });
  ASSERT_TRUE(guard);
  std::vector<DWORD> granted;
  bool granted_after_hand_off = false;
  std::atomic<bool> ended = false;
  // The later start needs a thread of its own. Its message goes to a window of this thread, which
  // has to pump messages below for the hand-off to be answered.
  std::thread later_start([&] {
    EXPECT_EQ(acquire_instance(id, {}, [&](DWORD process) {
                granted.push_back(process);
                // Records whether the handler had already run at the moment of the grant, which is
                // what proves the order.
                granted_after_hand_off = handed_over;
                return TRUE;
              }),
              nullptr);
    ended = true;
  });
  testing::pump_messages_until([&] { return ended.load(); }, std::chrono::seconds(10));
  // After the join the plain vector and flag written by the other thread can be read without a
  // lock.
  later_start.join();
  EXPECT_TRUE(handed_over);
  // Both instances live in this process, so the one grant names its own id.
  EXPECT_EQ(granted, std::vector<DWORD>{GetCurrentProcessId()});
  EXPECT_FALSE(granted_after_hand_off);
}

// Stands in for the running instance's window and keeps what arrives as is.
struct RawReceiver {
  // Static because a window procedure is a plain function with no object to keep the messages in.
  static inline std::vector<std::pair<ULONG_PTR, std::string>> messages;

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA) {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      // Built from pointer and length so that NULs inside the payload survive, and copied because
      // the sender's data is valid only during the call.
      messages.emplace_back(copy->dwData, std::string(static_cast<const char*>(copy->lpData), copy->cbData));
      return TRUE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }
};

TEST(InstanceGuard, HandOffPayloadIsTheDirectoryThenEachArgumentAfterANulWithNoEndMark) {
  const std::string id = unique_identifier("app.tavoru.raw");
  // The mutex alone makes the peer take an instance for running; the window below then stands
  // where it looks for the hand-off window.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, to_wide(id + "-sim").c_str());
  ASSERT_NE(mutex, nullptr);
  const std::wstring class_name = to_wide(id + "-sic");
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = RawReceiver::procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name.c_str();
  ASSERT_NE(RegisterClassExW(&window_class), 0);
  HWND window = CreateWindowExW(0, class_name.c_str(), to_wide(id + "-siw").c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, window_class.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  // The window belongs to this thread, so the peer gets its answer only because run_program lets
  // sent messages through while it waits.
  const auto finished = run_program(peer_program(), {to_wide(id), L"--minimizado", L""}, working_folder());
  // Window and mutex go before the assertions, so a failing one cannot leave them behind.
  DestroyWindow(window);
  CloseHandle(mutex);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->exit_code, 0u);

  ASSERT_EQ(RawReceiver::messages.size(), 1u);
  EXPECT_EQ(RawReceiver::messages[0].first, 1543u);
  using namespace std::string_literals;
  // The s suffix matters: a plain "\0" would append nothing. The last NUL is the separator before
  // the empty third argument, not a terminator.
  const std::string expected = to_utf8(working_folder()) + "\0"s + to_utf8(peer_program()) + "\0"s + id +
                               "\0--minimizado"s + "\0"s;
  EXPECT_EQ(RawReceiver::messages[0].second, expected);
}

// With null_data the message carries a null pointer but keeps the payload's length. An empty
// delivered means the handler must not be called, though the message is still acknowledged.
struct MessageCase {
  const char* what;
  ULONG_PTR kind;
  std::string payload;
  bool null_data;
  std::optional<base::Handoff> delivered;
};

TEST(InstanceGuard, AcceptsBothKindsAndAcknowledgesAndIgnoresOthers) {
  using namespace std::string_literals;
  // The first part is the directory and the rest are arguments. The pipe payload is cut at its
  // NUL, so "ignored" is lost, while "C:\\x", NUL, "a.exe", NUL yields the arguments "a.exe" and
  // an empty one.
  const MessageCase cases[] = {
      {"pipe kind ends at its first NUL", 1542, "C:\\pasta|a.exe|--minimizado\0|ignored"s, false,
       base::Handoff{"C:\\pasta", {"a.exe", "--minimizado"}, {}}},
      {"NUL kind with an empty payload", 1543, "", false, base::Handoff{"", {}, {}}},
      {"NUL kind without data", 1543, "abc", true, base::Handoff{"", {}, {}}},
      {"NUL kind with a final separator", 1543, "C:\\x\0a.exe\0"s, false, base::Handoff{"C:\\x", {"a.exe", ""}, {}}},
      {"unknown kind", 1544, "C:\\x\0a.exe"s, false, std::nullopt},
  };
  std::vector<base::Handoff> received;
  const auto guard = acquire_instance(unique_identifier("app.tavoru.kinds"),
                                      [&](base::Handoff handoff) { received.push_back(std::move(handoff)); });
  ASSERT_TRUE(guard);
  for (const auto& c : cases) {
    received.clear();
    std::string payload = c.payload;
    COPYDATASTRUCT copy{c.kind, static_cast<DWORD>(payload.size()), c.null_data ? nullptr : payload.data()};
    DWORD_PTR answer = 0;
    // Two results are checked: a nonzero return says the window handled the message within 1000
    // ms, and answer holds what its procedure returned, 1 even for the unknown kind.
    ASSERT_NE(SendMessageTimeoutW(guard->handoff_window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                                  SMTO_NORMAL, 1000, &answer),
              0)
        << c.what;
    EXPECT_EQ(answer, 1u) << c.what;
    if (c.delivered) {
      ASSERT_EQ(received.size(), 1u) << c.what;
      EXPECT_EQ(received[0].working_directory, c.delivered->working_directory) << c.what;
      EXPECT_EQ(received[0].arguments, c.delivered->arguments) << c.what;
    } else {
      EXPECT_TRUE(received.empty()) << c.what;
    }
  }
}

TEST(InstanceGuard, AThrowingHandlerDoesNotTakeTheProcessDown) {
  const auto guard = acquire_instance(unique_identifier("app.tavoru.throw"),
                                      [](base::Handoff) { throw std::runtime_error("handler failed"); });
  ASSERT_TRUE(guard);
  COPYDATASTRUCT copy{1543, 0, nullptr};
  // The sender still gets TRUE: the exception has to stop inside the window procedure, since it
  // must not unwind through the system's message dispatch.
  EXPECT_EQ(SendMessageW(guard->handoff_window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), TRUE);
}

// The installer ends a running client with WM_CLOSE to its hand-off window;
// the window itself stays until the guard ends, so a hand-off still finds it.
TEST(InstanceGuard, CloseRequestToTheHandOffWindowAsksTheProgramToExitAndKeepsTheWindow) {
  const auto guard = acquire_instance(unique_identifier("app.tavoru.close"), [](base::Handoff) {});
  ASSERT_TRUE(guard);
  EXPECT_EQ(SendMessageW(guard->handoff_window(), WM_CLOSE, 0, 0), 0);  // no handler yet: ignored
  EXPECT_TRUE(IsWindow(guard->handoff_window()));
  int requests = 0;
  // The handler counts before it throws, so one test shows both that it was called and that its
  // failure is contained.
  guard->set_exit_request_handler([&] {
    ++requests;
    throw std::runtime_error("handler failed");
  });
  SendMessageW(guard->handoff_window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(requests, 1);
  // The default handling of WM_CLOSE destroys a window, so the request must not be passed on to
  // it.
  EXPECT_TRUE(IsWindow(guard->handoff_window()));
}

TEST(InstanceGuard, LaterStartThatFindsNoWindowGivesUpAfterAboutOneSecond) {
  const std::string id = unique_identifier("app.tavoru.nowindow");
  // An instance that holds the mutex but never makes its window.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, to_wide(id + "-sim").c_str());
  ASSERT_NE(mutex, nullptr);
  const auto finished = run_program(peer_program(), {to_wide(id)}, working_folder());
  CloseHandle(mutex);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->exit_code, 0u);
  // 40 * 25 ms = 1000 ms is the least the peer can take; the upper bound leaves room for starting
  // the process.
  EXPECT_GE(finished->took.count(), 1000) << "40 attempts with 25 ms after each";
  EXPECT_LT(finished->took.count(), 5000);
}

TEST(InstanceGuard, AfterTheRunningInstanceEndsTheNextStartRunsAgain) {
  const std::string id = unique_identifier("app.tavoru.again");
  auto guard = acquire_instance(id, [](base::Handoff) {});
  ASSERT_TRUE(guard);
  const auto while_running = run_program(peer_program(), {to_wide(id)}, working_folder());
  ASSERT_TRUE(while_running);
  EXPECT_EQ(while_running->exit_code, 0u);

  // Ending the guard must give up both mutex and window: the next peer then becomes the running
  // instance and reports 10 instead of 0.
  guard.reset();
  const auto after = run_program(peer_program(), {to_wide(id)}, working_folder());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->exit_code, kBecameRunningInstance);
  // The title is left null so that any window of this class counts, under whatever title.
  EXPECT_EQ(FindWindowW(to_wide(id + "-sic").c_str(), nullptr), nullptr) << "the hand-off window went with the guard";
}

}  // namespace
}  // namespace tavoru::win32

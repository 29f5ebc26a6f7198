#include "test_support.h"

#include <string_view>
#include <utility>

#include "platform/win32/desktop/launch_at_login.h"
#include "platform/win32/system/process_context.h"
#include "platform/win32/system/wide_text.h"
#include "platform/win32/system/window_text.h"

namespace tavoru::win32::testing {

std::wstring program_folder() {
  const std::wstring path = executable_path();
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::optional<RunningProgram> RunningProgram::start(const std::wstring& program,
                                                    const std::vector<std::wstring>& arguments,
                                                    const std::wstring& working_directory) {
  std::vector<std::string> utf8_arguments;
  for (const auto& argument : arguments) utf8_arguments.push_back(to_utf8(argument));
  std::wstring command_line = launch_command(program, utf8_arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      working_directory.empty() ? nullptr : working_directory.c_str(), &startup, &process)) {
    return std::nullopt;
  }
  CloseHandle(process.hThread);
  return RunningProgram(process.hProcess, process.dwProcessId);
}

RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), id_(other.id_) {}

RunningProgram::~RunningProgram() {
  if (!process_) return;
  if (running()) {
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

bool RunningProgram::running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> RunningProgram::wait(std::chrono::milliseconds limit) {
  if (!pump_messages_until([this] { return !running(); }, limit)) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

std::optional<Finished> run_program(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                    const std::wstring& working_directory) {
  const auto started = std::chrono::steady_clock::now();
  auto running = RunningProgram::start(program, arguments, working_directory);
  if (!running) return std::nullopt;
  // One that does not end in time is ended by force as `running` goes.
  const auto code = running->wait(std::chrono::seconds(30));
  if (!code) return std::nullopt;
  const auto took = std::chrono::steady_clock::now() - started;
  return Finished{*code, std::chrono::duration_cast<std::chrono::milliseconds>(took)};
}

HWND wait_for_message_box(DWORD process, std::chrono::milliseconds limit) {
  struct Search {
    DWORD process;
    HWND found = nullptr;
  } search{process};
  const auto look = [&search] {
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto& wanted = *reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t class_name[16] = {};
          GetClassNameW(window, class_name, 16);
          if (owner != wanted.process || std::wstring_view(class_name) != L"#32770" || !IsWindowVisible(window)) {
            return TRUE;
          }
          wanted.found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  };
  pump_messages_until(look, limit);
  return search.found;
}

std::wstring message_box_text(HWND box) {
  // The box's message is its static control 0xFFFF.
  const HWND message = GetDlgItem(box, 0xFFFF);
  return message ? window_text(message) : std::wstring();
}

std::optional<std::string> output_of(std::wstring command_line, std::chrono::milliseconds limit) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 0)) return std::nullopt;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = write;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                     &startup, &process);
  CloseHandle(write);
  if (!started) {
    CloseHandle(read);
    return std::nullopt;
  }
  CloseHandle(process.hThread);
  // Read until the program closes its end; the pipe never fills up meanwhile.
  std::string output;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(read, chunk, sizeof chunk, &got, nullptr) && got > 0) output.append(chunk, got);
  CloseHandle(read);
  const bool ended = WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.hProcess, 99);
  CloseHandle(process.hProcess);
  if (!ended) return std::nullopt;
  return output;
}

bool pump_messages_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

std::string unique_identifier(const std::string& stem) {
  static int counter = 0;
  return stem + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++counter);
}

}  // namespace tavoru::win32::testing

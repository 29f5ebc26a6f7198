#pragma once

// Helpers the Windows tests share: starting a program, waiting for it while
// this thread dispatches messages, and unique names.

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavoru::win32::testing {

// The folder of the running test program, where the helper programs are.
std::wstring program_folder();

struct Finished {
  DWORD exit_code = 0;
  std::chrono::milliseconds took{0};
};

// Starts `program` with `arguments` (quoted as needed) in `working_directory`,
// dispatches this thread's messages until it ends, and returns how.
std::optional<Finished> run_program(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                    const std::wstring& working_directory);

// A program started and left running; a test that leaves it running ends it
// by force.
class RunningProgram {
 public:
  static std::optional<RunningProgram> start(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                             const std::wstring& working_directory = {});
  RunningProgram(RunningProgram&& other) noexcept;
  RunningProgram& operator=(RunningProgram&&) = delete;
  ~RunningProgram();

  DWORD id() const { return id_; }
  bool running() const;
  // Dispatches this thread's messages until the program ends: its exit code,
  // or nothing once `limit` has passed.
  std::optional<DWORD> wait(std::chrono::milliseconds limit);

 private:
  RunningProgram(HANDLE process, DWORD id) : process_(process), id_(id) {}
  HANDLE process_;
  DWORD id_;
};

// The message box that process `process` shows (a dialog window of its own),
// or null when none has come up within `limit`.
HWND wait_for_message_box(DWORD process, std::chrono::milliseconds limit);
// The message of a box shown with MessageBoxW.
std::wstring message_box_text(HWND box);

// Runs `command_line` and returns what it wrote to its standard output, or
// nothing when it could not start or took longer than `limit`.
std::optional<std::string> output_of(std::wstring command_line, std::chrono::milliseconds limit);

// Dispatches this thread's messages until `done` holds or `limit` passes.
bool pump_messages_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

// An identifier no other test process uses at the same time.
std::string unique_identifier(const std::string& stem);

}  // namespace tavoru::win32::testing

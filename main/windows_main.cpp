// Process entry of the Windows build: the program on the Win32 backend, as a
// GUI-subsystem program.

#include <windows.h>
#include <objbase.h>

#include "assembly/run_program.h"
#include "platform/win32/backend.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The engine and the shell's handlers need an apartment-threaded COM on
  // the thread that runs the message loop.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) return 1;
  tavoru::win32::Backend backend;
  const int code = tavoru::assembly::run_program(backend);
  CoUninitialize();
  return code;
}

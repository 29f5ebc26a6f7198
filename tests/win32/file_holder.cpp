// Another process that holds a file open the way a reader that shares
// reading and writing but not deletion does (most programs open files so):
// argument 1 names the file, argument 2 a file it creates once it holds it.
// It holds on until it is ended, or for argument 3's milliseconds, as a
// virus scanner or an indexer does.

#include <windows.h>

#include <cstdlib>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) return 2;
  const HANDLE held = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 3;
  const HANDLE marker = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return 4;
  CloseHandle(marker);
  Sleep(argc == 4 ? static_cast<DWORD>(_wtoi(argv[3])) : INFINITE);
  CloseHandle(held);
  return 0;
}

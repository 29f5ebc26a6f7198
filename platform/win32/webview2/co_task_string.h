#pragma once

// Strings the engine hands out are the caller's to free with CoTaskMemFree.

#include <objbase.h>

#include <string>

namespace tavoru::win32::webview2 {

inline std::wstring take_co_task_string(LPWSTR text) {
  std::wstring copy = text ? text : L"";
  CoTaskMemFree(text);
  return copy;
}

}  // namespace tavoru::win32::webview2

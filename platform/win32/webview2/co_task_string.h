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

// What one of the engine's string getters hands out (`get` calls it with the
// out-parameter), or empty when it fails.
template <class Getter>
std::wstring co_task_string_from(Getter get) {
  LPWSTR text = nullptr;
  if (FAILED(get(&text))) return {};
  return take_co_task_string(text);
}

}  // namespace tavoru::win32::webview2

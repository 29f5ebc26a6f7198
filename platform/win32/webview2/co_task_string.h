#pragma once

// Strings handed across COM belong to the receiver, who frees them with
// CoTaskMemFree.

#include <objbase.h>

#include <cwchar>
#include <string>

namespace tavoru::win32::webview2 {

// A copy of `text` for the engine to free; null when memory ran out.
inline LPWSTR co_task_copy(const std::wstring& text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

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

#pragma once

// The script dialogs a window shows once the program has let one through:
// the engine leaves drawing them to the application.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace tavoru::win32::webview2 {

enum class DialogStyle {
  Message,   // alert: one button
  Question,  // confirm, a leave prompt: yes or no
  Prompt,    // a line of text to type
};

struct DialogContent {
  DialogStyle style = DialogStyle::Message;
  std::wstring title;  // the window's
  std::wstring text;
  std::wstring default_text;  // Prompt only
  std::wstring accept;        // button labels where the system gives none (Prompt)
  std::wstring cancel;
};

// Shows `content` modally over `owner`: what was typed (empty unless Prompt)
// when the user said yes, nothing when they said no or closed it.
using DialogPresenter = std::function<std::optional<std::wstring>(HWND owner, const DialogContent& content)>;

std::optional<std::wstring> present_dialog(HWND owner, const DialogContent& content);

}  // namespace tavoru::win32::webview2

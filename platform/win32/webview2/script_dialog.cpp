#include "platform/win32/webview2/script_dialog.h"

#include <cstdint>
#include <vector>

#include "platform/win32/system/window_text.h"

namespace tavoru::win32::webview2 {
namespace {

constexpr WORD kTextId = 100;
constexpr WORD kEntryId = 101;
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

// A dialog template in memory (DLGTEMPLATE and its items), so that the
// prompt needs no resource of the executable.
class DialogTemplate {
 public:
  DialogTemplate(const std::wstring& title, short width, short height) {
    put_dword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    put_dword(0);
    count_at_ = words_.size();
    words_.push_back(0);
    put_rect(0, 0, width, height);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard class
    put_text(title);
    words_.push_back(9);
    put_text(L"Segoe UI");
  }

  void add(DWORD style, short x, short y, short width, short height, WORD id, WORD window_class,
           const std::wstring& text) {
    if (words_.size() % 2 != 0) words_.push_back(0);  // items start on a DWORD
    put_dword(style | WS_CHILD | WS_VISIBLE);
    put_dword(0);
    put_rect(x, y, width, height);
    words_.push_back(id);
    words_.push_back(0xFFFF);
    words_.push_back(window_class);
    put_text(text);
    words_.push_back(0);  // no creation data
    ++words_[count_at_];
  }

  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void put_dword(DWORD value) {
    words_.push_back(static_cast<WORD>(value & 0xFFFF));
    words_.push_back(static_cast<WORD>(value >> 16));
  }
  void put_rect(short x, short y, short width, short height) {
    for (const short value : {x, y, width, height}) words_.push_back(static_cast<WORD>(value));
  }
  void put_text(const std::wstring& text) {
    for (const wchar_t c : text) words_.push_back(static_cast<WORD>(c));
    words_.push_back(0);
  }

  std::vector<WORD> words_;
  std::size_t count_at_ = 0;
};

struct PromptState {
  const DialogContent* content;
  std::wstring typed;
};

INT_PTR CALLBACK prompt_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      const auto* state = reinterpret_cast<PromptState*>(lparam);
      SetDlgItemTextW(dialog, kEntryId, state->content->default_text.c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER));
      const WORD command = LOWORD(wparam);
      if (command == IDOK && state) {
        state->typed = window_text(GetDlgItem(dialog, kEntryId));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (command == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

std::optional<std::wstring> present_prompt(HWND owner, const DialogContent& content) {
  DialogTemplate layout(content.title, 260, 96);
  layout.add(SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 8, 8, 244, 40, kTextId, kStaticClass, content.text);
  layout.add(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 52, 244, 14, kEntryId, kEditClass, L"");
  layout.add(BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 74, 50, 14, IDOK, kButtonClass, content.accept);
  layout.add(BS_PUSHBUTTON | WS_TABSTOP, 202, 74, 50, 14, IDCANCEL, kButtonClass, content.cancel);
  PromptState state{&content, {}};
  const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), layout.get(), owner, prompt_procedure,
                                                 reinterpret_cast<LPARAM>(&state));
  if (answer != IDOK) return std::nullopt;
  return state.typed;
}

}  // namespace

std::optional<std::wstring> present_dialog(HWND owner, const DialogContent& content) {
  switch (content.style) {
    case DialogStyle::Prompt:
      return present_prompt(owner, content);
    case DialogStyle::Question:
      if (MessageBoxW(owner, content.text.c_str(), content.title.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return std::nullopt;
      }
      return std::wstring();
    case DialogStyle::Message:
      break;
  }
  MessageBoxW(owner, content.text.c_str(), content.title.c_str(), MB_OK | MB_ICONINFORMATION);
  return std::wstring();
}

}  // namespace tavoru::win32::webview2

#pragma once

// What the page script tells the backend of its document, where the engine
// tells nothing: who sent the window to the new top document (its
// document.referrer, read before any of the page's own scripts run), that
// the top document is about to move through the window's history, and which
// address a click on a download link asks for. The engine reports a top
// document's messages and a frame's on separate events, naming the sender's
// document itself, so a frame cannot speak for the top document.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavoru::win32::webview2 {

struct PageReport {
  enum class Kind { DocumentSender, HistoryMove, DownloadClick };
  Kind kind = Kind::DocumentSender;
  std::string text;         // the referrer, or the download's address
  std::uint64_t move = 0;   // the history move's number, echoed when heard
};

// Nothing for a message that is not such a report.
std::optional<PageReport> parse_page_report(std::string_view json);

// What lets the top document go on with history move `move`.
std::string history_move_heard(std::uint64_t move);

// The page script's side, placed in its scope after the bridge (which
// defines `channel` and `post`).
std::string_view page_report_script();

}  // namespace tavoru::win32::webview2

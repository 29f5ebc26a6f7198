#pragma once

// The engine reports the page a script dialog came from, not which of its
// frames asked. The page script wraps the dialog functions of the frames of
// the origins the program names, so that each message carries its frame's
// origin behind a secret no other frame ever holds: a message without it
// comes from some other frame, whose origin is then unknown. Frames of other
// origins get a print() that does nothing, since the engine lets nobody
// decide about printing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavoru::win32::webview2 {

enum class TaggedKind { Alert, Confirm, Prompt, Print };

struct DialogTag {
  TaggedKind kind = TaggedKind::Alert;
  std::string origin;
  std::string message;  // what the page passed, without the tag
};

// A fresh secret for this process, from the system's random numbers; empty
// when there are none to be had.
std::string new_dialog_secret();

// The wrappers' source, for the page script.
std::string dialog_wrapper_script(std::string_view secret, const std::vector<std::string>& origins);

// The tag in `message`, when it carries `secret`.
std::optional<DialogTag> read_dialog_tag(std::string_view message, std::string_view secret);

}  // namespace tavoru::win32::webview2

#pragma once

// The engine tells the application which page asks for a dialog, but not
// which frame. The page script wraps the dialog functions of the frames of
// the origins the program names so that each message carries its frame's
// origin behind a secret no other frame ever holds: a message without it
// comes from some other frame, whose origin is then unknown.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavoru::gtk {

enum class TaggedKind { Alert, Confirm, Prompt, Print };

struct DialogTag {
  TaggedKind kind = TaggedKind::Alert;
  std::string origin;
  std::string message;  // what the page passed, without the tag
};

// A fresh secret for this process.
std::string new_dialog_secret();

// The wrapper's source, for the page script: it tags the dialogs of frames
// of `origins` only.
std::string dialog_wrapper_script(std::string_view secret, const std::vector<std::string>& origins);

// The tag in `message`, when it carries `secret`.
std::optional<DialogTag> read_dialog_tag(std::string_view message, std::string_view secret);

}  // namespace tavoru::gtk

#pragma once

// The engines tell the application which page asks for a dialog, but not
// which frame. The page script wraps the dialog functions of the frames of
// the origins the program names so that each message carries its frame's
// origin behind a secret no other frame ever holds: a message without it
// comes from some other frame, whose origin is then unknown.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"

namespace tavoru::page {

struct DialogTag {
  platform::DialogKind kind = platform::DialogKind::Alert;  // never LeavePage
  std::string origin;
  std::string message;  // what the page passed, without the tag
};

// What print() does in frames of other origins: whatever the engine does
// (it asks the backend), or nothing, for an engine that lets nobody decide.
enum class ForeignPrint { AsTheEngineDoes, Nothing };

// The wrappers' source, for the page script: they tag the dialogs of frames
// of `origins` only.
std::string dialog_wrapper_script(std::string_view secret, const std::vector<std::string>& origins,
                                  ForeignPrint foreign_print);

// The tag in `message`, when it carries `secret`.
std::optional<DialogTag> read_dialog_tag(std::string_view message, std::string_view secret);

}  // namespace tavoru::page

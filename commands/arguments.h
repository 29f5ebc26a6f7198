#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/api.h"

namespace tavoru::commands {

struct ArgumentError {
  std::string message;  // "invalid args `K` for command `C`: ..."
};

// Decoded arguments of one call; keys are looked up one at a time so that the
// first failing key ends decoding.
class CallArguments {
 public:
  CallArguments(std::string_view command, const platform::PageCallArguments& arguments);
  ~CallArguments();
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

  std::variant<std::string, ArgumentError> string(std::string_view key) const;

 private:
  struct Parsed;
  std::string command_;
  bool raw_bytes_;
  Parsed* parsed_;
};

}  // namespace tavoru::commands

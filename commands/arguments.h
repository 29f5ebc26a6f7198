#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/api.h"

namespace tavoru::commands {

struct ArgumentError {
  std::string message;  // "invalid args `K` for command `C`: ..."
};

// The arguments of one call of `command`. The JSON text is parsed once; keys
// are then decoded one at a time, so a caller stops at the first failing key.
class CallArguments {
 public:
  CallArguments(std::string_view command, const platform::PageCallArguments& arguments);
  ~CallArguments();
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

  // The member `key` as the text of a JSON string, escapes resolved.
  std::variant<std::string, ArgumentError> string(std::string_view key) const;

 private:
  struct Parsed;
  std::string command_;
  bool raw_bytes_;
  std::unique_ptr<Parsed> parsed_;
};

// The string members `keys` of `call`'s arguments, decoded in order. At the
// first that fails, replies with its error and gives nothing.
std::optional<std::vector<std::string>> string_arguments(const platform::PageCall& call,
                                                         std::initializer_list<std::string_view> keys);

}  // namespace tavoru::commands

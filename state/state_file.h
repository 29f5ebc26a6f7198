#pragma once

// One file the program keeps between runs, as one entry: its name, what a
// text in it means, what an absent or unusable file means, and the text the
// program writes for a value. A state file's rules live in its entry and
// nowhere else; read_state and write_state go through them.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/api.h"
#include "state/state_files.h"

namespace tavoru::state {

template <typename Value>
struct StateFile {
  std::string_view name;
  // The value a stored text names; nothing for a text the program cannot
  // use, which counts as no file at all.
  std::optional<Value> (*parse)(std::string_view text);
  // What an absent or unusable file stands for; nothing where the program
  // then does without (each entry says what it does).
  std::optional<Value> fallback;
  // The text written for `value`, which `parse` reads back as `value`.
  std::string (*format)(const Value& value);
};

template <typename Value>
std::optional<Value> read_state(platform::App& app, const StateFile<Value>& file) {
  std::optional<Value> value = file.parse(read_state_file(app, file.name));
  return value ? value : file.fallback;
}

// A failure says why; most callers drop it.
template <typename Value>
base::Status write_state(platform::App& app, const StateFile<Value>& file, const Value& value) {
  return write_state_file(app, file.name, file.format(value));
}

}  // namespace tavoru::state

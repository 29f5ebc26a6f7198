// Argument decoding on arbitrary text: every key of every command decodes
// to valid UTF-8 text or to an argument error that names the key and the
// command; a byte body always fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "base/utf8.h"
#include "commands/arguments.h"

namespace {

struct CommandKeys {
  const char* command;
  std::initializer_list<const char*> keys;
};

const CommandKeys kCommands[] = {
    {"avisar", {"titulo", "corpo"}},
    {"abrir_tavoru", {"caminho"}},
    {"ligar_widget", {"t"}},
};

void decode_all(const std::string& text, bool raw_bytes) {
  for (const auto& entry : kCommands) {
    const tavoru::commands::CallArguments arguments(entry.command, tavoru::platform::PageCallArguments{raw_bytes, text});
    for (const char* key : entry.keys) {
      const auto decoded = arguments.string(key);
      if (const auto* value = std::get_if<std::string>(&decoded)) {
        if (raw_bytes || !tavoru::base::is_valid_utf8(*value)) std::abort();
        continue;
      }
      const std::string& message = std::get<tavoru::commands::ArgumentError>(decoded).message;
      const std::string prefix = std::string("invalid args `") + key + "` for command `" + entry.command + "`: ";
      if (!message.starts_with(prefix)) std::abort();
      if (raw_bytes && !message.ends_with("but the IPC call used a bytes payload")) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  decode_all(text, false);
  decode_all(text, true);
  return 0;
}

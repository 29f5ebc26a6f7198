#include "commands/arguments.h"

#include <nlohmann/json.hpp>

#include "base/lone_surrogates.h"
#include "base/utf8.h"
#include "commands/page_reply.h"

namespace tavoru::commands {

struct CallArguments::Parsed {
  nlohmann::json value;  // discarded when the text is not JSON
};

namespace {

// What a non-string member holds, worded like a JSON decoder's type mismatch.
std::string describe_found(const nlohmann::json& value) {
  using Kind = nlohmann::json::value_t;
  switch (value.type()) {
    case Kind::null:
      return "null";
    case Kind::boolean:
      return "boolean `" + value.dump() + "`";
    case Kind::number_integer:
    case Kind::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Kind::number_float:
      return "floating point `" + value.dump() + "`";
    case Kind::array:
      return "sequence";
    case Kind::object:
      return "map";
    default:
      return value.type_name();
  }
}

}  // namespace

CallArguments::CallArguments(std::string_view command, const platform::PageCallArguments& arguments)
    : command_(command), raw_bytes_(arguments.raw_bytes), parsed_(std::make_unique<Parsed>()) {
  if (!raw_bytes_) {
    // Repaired as the hand-off decoder repairs its text: what cannot be
    // decoded becomes U+FFFD and the rest still counts.
    const std::string text = base::replace_lone_surrogate_escapes(base::to_valid_utf8(arguments.json));
    parsed_->value = nlohmann::json::parse(text, /*cb=*/nullptr, /*allow_exceptions=*/false);
  }
}

CallArguments::~CallArguments() = default;

std::variant<std::string, ArgumentError> CallArguments::string(std::string_view key) const {
  const std::string key_text(key);
  auto failure = [&](const std::string& message) {
    return ArgumentError{"invalid args `" + key_text + "` for command `" + command_ + "`: " + message};
  };

  if (raw_bytes_) {
    return failure("command " + command_ + " expected a value for key " + key_text +
                   " but the IPC call used a bytes payload");
  }
  const nlohmann::json& arguments = parsed_->value;
  const auto missing = [&] { return failure("command " + command_ + " missing required key " + key_text); };
  if (!arguments.is_object()) return missing();
  const auto member = arguments.find(key_text);
  if (member == arguments.end()) return missing();
  if (!member->is_string()) {
    return failure("invalid type: " + describe_found(*member) + ", expected a string");
  }
  return member->get<std::string>();
}

std::optional<std::vector<std::string>> string_arguments(const platform::PageCall& call,
                                                         std::initializer_list<std::string_view> keys) {
  const CallArguments arguments(call.command, call.arguments);
  std::vector<std::string> values;
  for (const std::string_view key : keys) {
    auto decoded = arguments.string(key);
    if (auto* error = std::get_if<ArgumentError>(&decoded)) {
      call.reply(error_reply(error->message));
      return std::nullopt;
    }
    values.push_back(std::get<std::string>(std::move(decoded)));
  }
  return values;
}

}  // namespace tavoru::commands

#include "commands/page_reply.h"

#include <nlohmann/json.hpp>

namespace tavoru::commands {

namespace {
std::string json_string(std::string_view text) {
  // Error texts may come from the system (the URL opener) or echo a command
  // name the page chose, so they are not trusted to be UTF-8.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

platform::PageReply null_reply() { return {true, "null"}; }

platform::PageReply string_reply(std::string_view text) { return {true, json_string(text)}; }

platform::PageReply error_reply(std::string_view text) { return {false, json_string(text)}; }

platform::PageReply outcome_reply(const std::optional<std::string>& error_text) {
  return error_text ? error_reply(*error_text) : null_reply();
}

}  // namespace tavoru::commands

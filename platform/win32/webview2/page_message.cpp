#include "platform/win32/webview2/page_message.h"

#include <nlohmann/json.hpp>

#include "base/url.h"

namespace tavoru::win32::webview2 {

namespace {
constexpr std::string_view kCallTag = "tavoruCall";
constexpr std::string_view kReplyTag = "tavoruReply";
}  // namespace

std::optional<PageMessage> parse_page_message(std::string_view json) {
  const nlohmann::json message = nlohmann::json::parse(json, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  const auto id = message.find(kCallTag);
  const auto command = message.find("command");
  if (id == message.end() || !id->is_number_unsigned() || command == message.end() || !command->is_string()) {
    return std::nullopt;
  }
  PageMessage call;
  call.id = id->get<std::uint64_t>();
  call.command = command->get<std::string>();
  const auto bytes = message.find("bytes");
  if (bytes != message.end() && bytes->is_boolean() && bytes->get<bool>()) {
    call.arguments.raw_bytes = true;
    return call;
  }
  const auto args = message.find("args");
  call.arguments.json = args == message.end() ? "null" : args->dump();
  return call;
}

std::string reply_message(std::uint64_t id, const platform::PageReply& reply) {
  nlohmann::json value = nlohmann::json::parse(reply.json, nullptr, false);
  if (value.is_discarded()) value = nullptr;
  return nlohmann::json{{kReplyTag, id}, {"ok", reply.ok}, {"value", std::move(value)}}.dump();
}

std::optional<platform::CallerFrame> caller_from_source(std::string_view source) {
  const auto url = base::parse_url(source);
  if (!url) return std::nullopt;
  const std::string origin = url->origin();
  if (origin.empty() || origin == "null") return std::nullopt;
  if (origin == kLocalOrigin) return platform::CallerFrame{true, std::string(kLocalOrigin)};
  return platform::CallerFrame{false, origin};
}

}  // namespace tavoru::win32::webview2

#include "platform/win32/webview2/page_message.h"

#include <nlohmann/json.hpp>

#include "base/lone_surrogates.h"
#include "base/url.h"

namespace tavoru::win32::webview2 {

namespace {
constexpr std::string_view kCallTag = "tavoruCall";
constexpr std::string_view kReplyTag = "tavoruReply";

// The call's own members, read in order from a message the parser gives up
// on: whatever came before the fault.
class CallPrefix final : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::optional<std::uint64_t> id;
  std::optional<std::string> command;
  bool raw_bytes = false;

  bool null() override { return true; }
  bool boolean(bool value) override {
    if (at_top() && key_ == "bytes") raw_bytes = value;
    return true;
  }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t value) override {
    if (at_top() && key_ == kCallTag) id = value;
    return true;
  }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t& value) override {
    if (at_top() && key_ == "command") command = value;
    return true;
  }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t& value) override {
    if (depth_ == 1) key_ = value;
    return true;
  }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // A member of the top object, not something inside one of its values.
  bool at_top() const { return depth_ == 1 && top_is_object_; }
  bool enter() {
    if (depth_ == 0) top_is_object_ = true;
    ++depth_;
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool top_is_object_ = false;
  std::string key_;
};

std::optional<PageMessage> read_broken_call(std::string_view json) {
  CallPrefix prefix;
  nlohmann::json::sax_parse(json, &prefix, nlohmann::json::input_format_t::json, /*strict=*/true,
                            /*ignore_comments=*/false);
  if (!prefix.id) return std::nullopt;
  PageMessage call;
  call.id = *prefix.id;
  call.command = prefix.command.value_or("");
  call.arguments.raw_bytes = prefix.raw_bytes;
  return call;
}

}  // namespace

std::optional<PageMessage> parse_page_message(std::string_view json) {
  const std::string text = base::replace_lone_surrogate_escapes(json);
  const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded()) return read_broken_call(text);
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

platform::CallerFrame caller_from_source(std::string_view source) {
  const auto url = base::parse_url(source);
  if (!url) return {};
  const std::string origin = url->origin();
  if (origin.empty() || origin == "null") return {};
  if (origin == kLocalOrigin) return platform::CallerFrame{true, std::string(kLocalOrigin)};
  return platform::CallerFrame{false, origin};
}

}  // namespace tavoru::win32::webview2

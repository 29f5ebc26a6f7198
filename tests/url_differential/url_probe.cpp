// Reads one JSON string per line (a URL to parse) and writes one JSON object
// per line: the fields that the URL class of a browser engine reports.

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "base/url.h"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto input = nlohmann::json::parse(line).get<std::string>();
    const auto url = tavoru::base::parse_url(input);
    nlohmann::json out = {{"ok", url.has_value()}};
    if (url) {
      const std::string hostname = url->host.value_or("");
      const std::string port = url->port ? std::to_string(*url->port) : "";
      out["href"] = url->href();
      out["protocol"] = url->scheme + ":";
      out["username"] = url->username;
      out["password"] = url->password;
      out["hostname"] = hostname;
      out["port"] = port;
      out["host"] = port.empty() ? hostname : hostname + ":" + port;
      out["pathname"] = url->path;
      out["search"] = url->query && !url->query->empty() ? "?" + *url->query : "";
      out["hash"] = url->fragment && !url->fragment->empty() ? "#" + *url->fragment : "";
      out["origin"] = url->origin();
    }
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
  return 0;
}

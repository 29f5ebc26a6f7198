#include "commands/call_admission.h"

#include <gtest/gtest.h>

#include <string>

#include "base/service_config.h"
#include "base/url.h"
#include "commands/page_commands.h"

namespace tavoru::commands {
namespace {

platform::CallerFrame remote(std::string origin) { return platform::CallerFrame{false, std::move(origin)}; }
platform::CallerFrame local_page() { return platform::CallerFrame{true, {}}; }

base::Url service() { return *base::parse_url(base::kServiceOrigin); }

// The service's host and scheme with another port.
std::string service_on_other_port() {
  const base::Url url = service();
  return url.scheme + "://" + *url.host + ":" + std::to_string(*url.effective_port() + 1);
}

// The service's host and port, spelled out even when it is the default one.
std::string service_with_explicit_port() {
  const base::Url url = service();
  return url.scheme + "://" + *url.host + ":" + std::to_string(*url.effective_port());
}

std::string service_over_plain_http() {
  const base::Url url = service();
  std::string origin = "http://" + *url.host;
  if (url.port) origin += ':' + std::to_string(*url.port);
  return origin;
}

TEST(CallAdmission, EveryGrantedNameFromEveryAllowedPageAndWindow) {
  const platform::CallerFrame callers[] = {remote(std::string(base::kServiceOrigin)), remote(std::string(base::kAlternateOrigin)),
                                           remote(std::string(base::kTestOrigin)), remote(service_with_explicit_port()),
                                           local_page()};
  for (const PageCommand& row : page_commands()) {
    const std::string command(row.name);
    for (const auto& caller : callers) {
      for (const char* window : {"main", "widgets"}) {
        EXPECT_TRUE(is_call_admitted(command, window, caller))
            << command << " from " << (caller.local_content ? "local page" : caller.origin) << " in " << window;
      }
    }
  }
}

TEST(CallAdmission, RefusedCallers) {
  const struct Case {
    const char* what;
    platform::CallerFrame caller;
  } cases[] = {
      {"same host, other port", remote(service_on_other_port())},
      {"same host over plain http", remote(service_over_plain_http())},
      {"secure websocket scheme", remote("wss://" + *service().host)},
      {"another site", remote("https://example.com")},
      {"a sub-domain of the service", remote("https://www." + *service().host)},
      {"the service's host as a suffix", remote("https://" + *service().host + ".example.com")},
      {"opaque origin", remote("null")},
      {"no origin at all", remote("")},
      {"an origin that does not parse", remote("https://")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(is_call_admitted("avisar", "main", c.caller)) << c.what << ": " << c.caller.origin;
  }
}

TEST(CallAdmission, OnlyExactNamesAndWindowLabels) {
  const struct Case {
    const char* command;
    const char* window;
  } cases[] = {
      {"Avisar", "main"},
      {"avisar ", "main"},
      {" avisar", "main"},
      {"avisa", "main"},
      {"", "main"},
      {"app:versao", "main"},
      {"iniciar_com_o_sistema", "main"},
      {"notificar", "main"},
      {"abrir_endereco", "main"},
      {"avisar", "Main"},
      {"avisar", "main "},
      {"avisar", "widget"},
      {"avisar", "popup"},
      {"avisar", ""},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(is_call_admitted(c.command, c.window, remote(std::string(base::kServiceOrigin))))
        << '"' << c.command << "\" in \"" << c.window << '"';
    EXPECT_FALSE(is_call_admitted(c.command, c.window, local_page()))
        << '"' << c.command << "\" in \"" << c.window << "\" from the local page";
  }
}

}  // namespace
}  // namespace tavoru::commands

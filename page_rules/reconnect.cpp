#include "page_rules/reconnect.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "assets/offline_page.h"
#include "base/url.h"
#include "page_rules/navigation_rules.h"

namespace tavoru::page_rules {
namespace {

constexpr std::chrono::milliseconds kFirstDelay{1000};
constexpr std::chrono::milliseconds kLongestDelay{60000};

constexpr std::string_view kUnreachableTitle = "Não foi possível conectar ao Tavoru";
constexpr std::string_view kUnreachableText =
    "O serviço do Tavoru não pode ser alcançado agora. Verifique sua conexão com a internet; "
    "o Tavoru tenta de novo sozinho assim que a rede voltar.";
constexpr std::string_view kInsecureTitle = "Conexão não segura com o Tavoru";
constexpr std::string_view kInsecureText =
    "O certificado apresentado pelo serviço do Tavoru não é válido, então a página não foi aberta. "
    "Isso acontece em redes que interceptam conexões; o Tavoru tenta de novo sozinho.";

struct Reconnect {
  std::string wanted;     // the address that failed; empty while none has
  unsigned failures = 0;  // since the last page that loaded
  unsigned generation = 0;  // a pending attempt of an older generation is void
};

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

// Stops the network listener when the last copy of the page-load listener,
// which the window holds, goes with the window.
class NetworkListening {
 public:
  NetworkListening(platform::App& app, platform::NetworkListener listener) : app_(app), listener_(listener) {}
  ~NetworkListening() { app_.stop_network_listener(listener_); }
  NetworkListening(const NetworkListening&) = delete;
  NetworkListening& operator=(const NetworkListening&) = delete;

 private:
  platform::App& app_;
  platform::NetworkListener listener_;
};

void try_again(platform::App& app, const std::string& label, const std::shared_ptr<Reconnect>& state) {
  if (state->wanted.empty()) return;
  if (const auto window = app.window(label)) window->navigate(state->wanted).drop();
}

}  // namespace

std::chrono::milliseconds reconnect_delay(unsigned failures) {
  auto delay = kFirstDelay;
  for (unsigned i = 0; i < failures && delay < kLongestDelay; ++i) delay *= 2;
  return std::min(delay, kLongestDelay);
}

std::string offline_page_html(bool insecure) {
  return notice_page_html(insecure ? kInsecureTitle : kUnreachableTitle, insecure ? kInsecureText : kUnreachableText);
}

std::string notice_page_html(std::string_view title, std::string_view message) {
  std::string html(assets::offline_page_html());
  replace_all(html, "{{titulo}}", title);
  replace_all(html, "{{mensagem}}", message);
  return html;
}

platform::PageLoadListener keep_reaching_service(platform::App& app, std::string label, WhileUnreachable shown) {
  auto state = std::make_shared<Reconnect>();
  const auto listener = app.on_network_available([&app, label, state] {
    if (state->wanted.empty()) return;
    ++state->generation;
    state->failures = 0;
    try_again(app, label, state);
  });
  auto listening = std::make_shared<const NetworkListening>(app, listener);
  return [&app, label = std::move(label), shown, state, listening](platform::Window& window,
                                                                  const platform::PageLoad& load) {
    if (load.outcome == platform::PageLoadOutcome::Loaded) {
      state->wanted.clear();
      state->failures = 0;
      ++state->generation;
      return;
    }
    // Only the service is worth waiting for. Any other address that failed
    // (a frame sending the window to a dead site) leaves the page as it was:
    // trying it again would be the program's own load, which nothing stops.
    const auto failed = base::parse_url(load.url);
    if (!failed || !is_service_page(*failed)) return;
    state->wanted = load.url;
    if (shown == WhileUnreachable::ShowOfflinePage) {
      window.show_error_page(offline_page_html(load.outcome == platform::PageLoadOutcome::Insecure)).drop();
    }
    const unsigned generation = ++state->generation;
    app.run_later(reconnect_delay(state->failures++), [&app, label, state, generation] {
      if (state->generation == generation) try_again(app, label, state);
    });
  };
}

}  // namespace tavoru::page_rules

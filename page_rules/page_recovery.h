#pragma once

// Bringing a page back after the web engine's page process died under it or
// stopped answering, without reloading for ever a page that keeps doing it.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "page_rules/rate_limit.h"
#include "platform/api.h"

namespace tavoru::page_rules {

// Told to the user when a window's page is given up, and shown in the
// window in its place.
inline constexpr std::string_view kPageGivenUpTitle = "O Tavoru parou de exibir a página";
inline constexpr std::string_view kPageGivenUpBody =
    "A página parou de funcionar várias vezes seguidas. Para tentar de novo, use o botão na janela do Tavoru "
    "ou \"Abrir o Tavoru\" no ícone da bandeja.";
inline constexpr std::string_view kPageGivenUpMessage =
    "A página parou de funcionar várias vezes seguidas, então o Tavoru deixou de recarregá-la. "
    "Quando quiser, tente de novo.";

// Whether another reload is due: at most kReloads within kWithin.
class ReloadLimit : public RateLimit {
 public:
  static constexpr std::size_t kReloads = 3;
  static constexpr Clock::duration kWithin = std::chrono::minutes(1);

  ReloadLimit() : RateLimit(kReloads, kWithin) {}
};

// Reloads a window's page when its page process is gone, up to the
// ReloadLimit; past it the page is given up: the user is told, and the
// window shows the program's own page saying so, whose button loads the page
// anew. So do a later start of the program and the tray's "Abrir" (see
// bring_back_given_up_page). A page loaded anew starts the limit over.
class PageRecovery {
 public:
  // For the window labelled `label`, whose page is at `page`.
  PageRecovery(platform::App& app, std::string label, std::string page);

  platform::PageGoneDecision page_gone(ReloadLimit::Clock::time_point now);
  // The program or the user is about to replace the window's page with one
  // the rules let in (the given-up page's button does that).
  void page_replaced();
  // Loads the page anew if it was given up; whether it was.
  bool bring_back();
  bool given_up() const { return given_up_; }

 private:
  void show_given_up_page();

  platform::App& app_;
  std::string label_;
  std::string page_;
  ReloadLimit reloads_;
  bool given_up_ = false;
};

// Sets the page-gone handlers of `settings` (after its navigation handler,
// which it wraps) to a PageRecovery of the window, and keeps it where
// bring_back_given_up_page finds it while the window lives.
void recover_pages(platform::App& app, platform::WindowSettings& settings);

// Loads the page of the window labelled `label` anew if it was given up;
// whether it was.
bool bring_back_given_up_page(platform::App& app, std::string_view label);

// The program's page shown in place of a page given up.
std::string given_up_page_html();

}  // namespace tavoru::page_rules

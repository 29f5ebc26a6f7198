// Which page-side replies a document gets to keep in its own web process: exactly
// those the program's call admission lets through for its window and origin.

#include "platform/gtk/engine/page_side_replies.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using namespace tavoru;

platform::PageCallAdmission service_admission() {
  platform::PageCallAdmission admission;
  admission.screen = [](const platform::PageCall& call) -> std::optional<platform::PageReply> {
    const bool window = call.window_label == "main" || call.window_label == "widgets";
    const bool service = call.caller.origin == "https://servico.example";
    // The local page may read the version but not the name.
    const bool local = call.caller.local_content && call.command == "versao_app";
    if (window && (service || local)) return std::nullopt;
    return platform::PageReply{false, "\"no\""};
  };
  admission.page_side_replies = {{"versao_app", {true, "\"2.0.11\""}}, {"app:name", {true, "\"Tavoru\""}}};
  return admission;
}

TEST(PageSideReplies, ThoseThatDoSomethingAreMarkedToGoOutToo) {
  platform::PageCallAdmission admission = service_admission();
  admission.page_side_replies.push_back({"atualizar_widgets", {true, "null"}, true});
  const gtk::DocumentPageSideReplies admitted =
      gtk::page_side_replies_for(admission, "main", "https://servico.example/");
  EXPECT_EQ(admitted.bodies.at("atualizar_widgets"), R"({"ok":true,"value":null})");
  EXPECT_EQ(admitted.delivered_too, (std::set<std::string>{"atualizar_widgets"}));
  const gtk::DocumentPageSideReplies refused = gtk::page_side_replies_for(admission, "main", "https://outro.example/");
  EXPECT_TRUE(refused.bodies.empty());
  EXPECT_TRUE(refused.delivered_too.empty());
}

TEST(PageSideReplies, OnlyWhatTheAdmissionAdmitsForTheDocumentsWindowAndOrigin) {
  const std::map<std::string, std::string> both = {{"app:name", R"({"ok":true,"value":"Tavoru"})"},
                                                   {"versao_app", R"({"ok":true,"value":"2.0.11"})"}};
  struct Case {
    const char* window;
    const char* uri;
    std::string origin;
    std::map<std::string, std::string> bodies;
  } cases[] = {
      {"main", "https://servico.example/painel?x=1#y", "https://servico.example", both},
      {"widgets", "https://servico.example/mesa/", "https://servico.example", both},
      {"main", "tavoru://localhost/index.html", "tavoru://localhost", {{"versao_app", both.at("versao_app")}}},
      {"main", "https://servico.example:8443/", "https://servico.example:8443", {}},
      {"main", "https://outro.example/", "https://outro.example", {}},
      {"main", "http://servico.example/", "http://servico.example", {}},
      {"popup-1", "https://servico.example/", "https://servico.example", {}},
      {"main", "about:blank", "null", {}},
      {"main", "data:text/html,oi", "null", {}},
      {"main", "", "null", {}},
  };
  const platform::PageCallAdmission admission = service_admission();
  for (const auto& c : cases) {
    const gtk::DocumentPageSideReplies replies = gtk::page_side_replies_for(admission, c.window, c.uri);
    EXPECT_EQ(replies.origin, c.origin) << c.uri;
    EXPECT_EQ(replies.bodies, c.bodies) << c.window << " " << c.uri;
  }
}

TEST(PageSideReplies, NoneWhereTheAdmissionCannotSayWhoItAdmits) {
  platform::PageCallAdmission admission = service_admission();
  admission.screen = nullptr;
  EXPECT_TRUE(gtk::page_side_replies_for(admission, "main", "https://servico.example/").bodies.empty());
  EXPECT_TRUE(gtk::page_side_replies_for(service_admission(), "", "https://servico.example/").bodies.empty());
}

}  // namespace

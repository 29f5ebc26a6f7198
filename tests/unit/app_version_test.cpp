#include "commands/app_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/service_config.h"
#include "tests/fake/fake_platform.h"

namespace tavoru::commands {
namespace {

// The version the service's pages compare against, written out here: the
// constant the build generates could drift from it unseen.
TEST(VersaoApp, IsTheBareVersion) { EXPECT_EQ(versao_app(), "2.0.11"); }

TEST(AtualizarApp, OpensTheInstallerAddressEachTime) {
  fake::TempDir temp;
  fake::FakeApp app(temp.path());
  const std::string address = std::string(base::kServiceOrigin) + "/baixar/tavoru-windows.exe";
  EXPECT_EQ(atualizar_app(app), std::nullopt);
  EXPECT_EQ(atualizar_app(app), std::nullopt);
  EXPECT_EQ(app.opened_urls, (std::vector<std::string>{address, address}));
  EXPECT_TRUE(app.windows.empty());
  EXPECT_FALSE(app.exit_code);
}

TEST(AtualizarApp, TheOpenersFailureIsTheAnswer) {
  fake::TempDir temp;
  fake::FakeApp app(temp.path());
  app.open_url_error = "Nenhum aplicativo associado";
  EXPECT_EQ(atualizar_app(app), "Nenhum aplicativo associado");
  app.open_url_error = "";
  EXPECT_EQ(atualizar_app(app), "");  // a failure, even without words
  EXPECT_FALSE(app.exit_code);
}

}  // namespace
}  // namespace tavoru::commands

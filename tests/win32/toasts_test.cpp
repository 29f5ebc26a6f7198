#include "platform/win32/desktop/toasts.h"

#include <gtest/gtest.h>
#include <winstring.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fake_toasts.h"
#include "platform/win32/desktop/toast_interfaces.h"
#include "platform/win32/system/wide_text.h"

namespace tavoru::win32 {
namespace {

using namespace toast_abi;
using toast_testing::FakeToastSystem;

std::string repeated(std::string_view unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

TEST(Toasts, ShowTitleAndBodyWholeUnderTheProgramsIdAndAnEmptyBodyEmpty) {
  FakeToastSystem system;
  auto toasts = Toasts::create(L"app.tavoru.windows", system.classes());
  ASSERT_TRUE(toasts.ok()) << toasts.error();
  EXPECT_EQ(system.notifier_ids, std::vector<std::wstring>{L"app.tavoru.windows"});

  // 120 and 300 code points, beyond the balloon's 63 and 255 UTF-16 units,
  // partly outside the Basic Multilingual Plane.
  const std::string title = repeated("\xF0\x9F\x98\x80", 60) + repeated("t", 60);
  const std::string body = repeated("\xC3\xA9", 150) + repeated("\xF0\x9F\x8E\x89", 150);
  const struct {
    std::string title;
    std::string body;
    std::wstring expected;
  } cases[] = {
      {title, body,
       L"<toast><visual><binding template=\"ToastGeneric\"><text>" + to_wide(title) + L"</text><text>" +
           to_wide(body) + L"</text></binding></visual></toast>"},
      {"Aviso", "", L"<toast><visual><binding template=\"ToastGeneric\"><text>Aviso</text><text></text></binding></visual></toast>"},
      {"<b>&amp;\"", "linha 1\nlinha\x01 2",
       L"<toast><visual><binding template=\"ToastGeneric\"><text>&lt;b&gt;&amp;amp;&quot;</text>"
       L"<text>linha 1\nlinha  2</text></binding></visual></toast>"},
  };
  for (const auto& c : cases) {
    system.notifier.shown.clear();
    const base::Status shown = toasts.value()->show(c.title, c.body);
    ASSERT_TRUE(shown.ok()) << shown.error();
    ASSERT_EQ(system.notifier.shown.size(), 1u);
    EXPECT_EQ(system.notifier.shown[0], c.expected);
  }
}

// A button is an <action> in the toast's <actions>, shown under the text;
// a click on it activates the program with the action's arguments
// (https://learn.microsoft.com/en-us/windows/apps/design/shell/tiles-and-notifications/adaptive-interactive-toasts,
// "Buttons"; toast schema, https://learn.microsoft.com/en-us/uwp/schemas/tiles/toastschema/element-action).
TEST(Toasts, AButtonIsAnActionWithItsLabelAndArgumentsEscaped) {
  FakeToastSystem system;
  auto toasts = Toasts::create(L"app.tavoru.windows", system.classes());
  ASSERT_TRUE(toasts.ok()) << toasts.error();
  ASSERT_TRUE(toasts.value()->show("Baixando \"a&b.pdf\"", "", ToastButton{"Cancelar", "acao=7"}));
  ASSERT_EQ(system.notifier.shown.size(), 1u);
  EXPECT_EQ(system.notifier.shown[0],
            L"<toast><visual><binding template=\"ToastGeneric\"><text>Baixando &quot;a&amp;b.pdf&quot;</text><text></text>"
            L"</binding></visual><actions><action content=\"Cancelar\" arguments=\"acao=7\"/></actions></toast>");
}

TEST(Toasts, FailWithoutShowingWhereTheSystemHasNoneForTheProgram) {
  {
    FakeToastSystem system;
    system.has_toasts = false;  // before Windows 8, and Wine
    EXPECT_FALSE(Toasts::create(L"app.tavoru.windows", system.classes()).ok());
  }
  const struct {
    const char* why;
    HRESULT setting_result;
    NotificationSetting setting;
  } cases[] = {
      {"no shortcut carries the id", HRESULT_FROM_WIN32(ERROR_NOT_FOUND), NotificationSetting::Enabled},
      {"turned off by the user", S_OK, NotificationSetting::DisabledForUser},
      {"turned off for the program", S_OK, NotificationSetting::DisabledForApplication},
      {"turned off by a policy", S_OK, NotificationSetting::DisabledByGroupPolicy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeToastSystem system;
    system.notifier.setting_result = c.setting_result;
    system.notifier.setting = c.setting;
    auto toasts = Toasts::create(L"app.tavoru.windows", system.classes());
    ASSERT_TRUE(toasts.ok()) << toasts.error();
    EXPECT_FALSE(toasts.value()->show("Aviso", "corpo").ok());
    EXPECT_TRUE(system.notifier.shown.empty());
  }
}

}  // namespace
}  // namespace tavoru::win32

// Clicks on the program's toasts: the registration the shell reads, and the
// activator class the system calls.

#include "platform/win32/desktop/toast_activation.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/desktop/toast_interfaces.h"
#include "platform/win32/system/wide_text.h"
#include "test_support.h"

namespace tavoru::win32 {
namespace {

namespace fs = std::filesystem;

CLSID new_class() {
  CLSID id{};
  CoCreateGuid(&id);
  return id;
}

std::wstring class_text(const CLSID& id) {
  wchar_t text[40] = {};
  StringFromGUID2(id, text, 40);
  return text;
}

std::wstring value_of(const std::wstring& key, const wchar_t* name) {
  wchar_t value[1024] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                   value, &size) != ERROR_SUCCESS) {
    return {};
  }
  return value;
}

class ToastActivation : public ::testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, app_key().c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + class_text(activator)).c_str());
    CoUninitialize();
  }
  std::wstring app_key() const { return L"Software\\Classes\\AppUserModelId\\" + app_id; }
  std::wstring server_key() const { return L"Software\\Classes\\CLSID\\" + class_text(activator) + L"\\LocalServer32"; }

  std::wstring app_id = to_wide(testing::unique_identifier("app.tavoru.windows.toasts"));
  CLSID activator = new_class();
};

// "Send a local toast notification from other types of unpackaged apps"
// (learn.microsoft.com/windows/apps/design/shell/tiles-and-notifications/send-local-toast-other-apps):
// the AppUserModelID's key holds DisplayName, IconUri and CustomActivator,
// the activator class's LocalServer32 the executable COM starts for a click.
TEST_F(ToastActivation, AProgramRunWithoutTheInstallerRegistersItselfAndLeavesAWorkingRegistrationAlone) {
  const fs::path here = fs::path(testing::program_folder()) / L"toast_activation_test.exe";
  const fs::path icon = fs::path(testing::program_folder()) / L"tavoru.png";
  ASSERT_TRUE(register_toast_activation({app_id, L"Tavoru", icon, here, activator}));
  EXPECT_EQ(value_of(app_key(), L"DisplayName"), L"Tavoru");
  EXPECT_EQ(value_of(app_key(), L"IconUri"), icon.wstring());
  EXPECT_EQ(value_of(app_key(), L"CustomActivator"), class_text(activator));
  EXPECT_EQ(value_of(server_key(), nullptr), L"\"" + here.wstring() + L"\"");

  // Another copy finds the first one's working registration and keeps it.
  const fs::path elsewhere = fs::path(testing::program_folder()) / L"tavoru_handoff_peer.exe";
  ASSERT_TRUE(register_toast_activation({app_id, L"Tavoru", {}, elsewhere, activator}));
  EXPECT_EQ(value_of(server_key(), nullptr), L"\"" + here.wstring() + L"\"");

  // One that names a program since removed is taken over.
  RegSetKeyValueW(HKEY_CURRENT_USER, server_key().c_str(), nullptr, REG_SZ, L"\"C:\\gone\\tavoru.exe\"",
                  sizeof L"\"C:\\gone\\tavoru.exe\"");
  ASSERT_TRUE(register_toast_activation({app_id, L"Tavoru", {}, elsewhere, activator}));
  EXPECT_EQ(value_of(server_key(), nullptr), L"\"" + elsewhere.wstring() + L"\"");
}

// The system creates the class named by CustomActivator and calls Activate
// when the user clicks a toast ("INotificationActivationCallback::Activate",
// learn.microsoft.com/windows/win32/api/notificationactivationcallback/nf-notificationactivationcallback-inotificationactivationcallback-activate);
// the program hears of it after the call, and not once the activator ended.
TEST_F(ToastActivation, AClickReachesTheProgramAfterCOMsCallAndNotOnceTheActivatorEnded) {
  int clicks = 0;
  std::vector<std::wstring> arguments;
  auto started = ToastActivator::start(activator, [&](const std::wstring& given) {
    ++clicks;
    arguments.push_back(given);
  });
  ASSERT_TRUE(started) << started.error();
  auto activator_object = std::move(started.value());
  toast_abi::INotificationActivationCallback* callback = nullptr;
  ASSERT_EQ(CoCreateInstance(activator, nullptr, CLSCTX_LOCAL_SERVER, toast_abi::INotificationActivationCallback::iid,
                             reinterpret_cast<void**>(&callback)),
            S_OK);
  EXPECT_EQ(callback->Activate(app_id.c_str(), L"", nullptr, 0), S_OK);
  EXPECT_EQ(clicks, 0) << "nothing runs inside COM's call";
  EXPECT_TRUE(testing::pump_messages_until([&] { return clicks == 1; }, std::chrono::seconds(2)));
  // A button's click comes with its arguments ("invokedArgs: The arguments
  // from the invoked button or toast").
  EXPECT_EQ(callback->Activate(app_id.c_str(), L"acao=3", nullptr, 0), S_OK);
  EXPECT_TRUE(testing::pump_messages_until([&] { return clicks == 2; }, std::chrono::seconds(2)));
  EXPECT_EQ(arguments, (std::vector<std::wstring>{L"", L"acao=3"}));

  activator_object.reset();
  EXPECT_EQ(callback->Activate(app_id.c_str(), L"", nullptr, 0), S_OK);
  testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(clicks, 2);
  callback->Release();
  IUnknown* none = nullptr;
  EXPECT_NE(CoCreateInstance(activator, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&none)),
            S_OK);
}

}  // namespace
}  // namespace tavoru::win32

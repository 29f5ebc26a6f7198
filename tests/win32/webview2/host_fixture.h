#pragma once

// A parent window and a fake engine, for tests of a WebViewHost.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "platform/win32/webview2/web_view_host.h"
#include "webview2/fake_engine.h"

namespace tavoru::win32::webview2::testing {

class HostFixture : public ::testing::Test {
 protected:
  // `parent_title` is the title of the window the view fills.
  explicit HostFixture(const wchar_t* parent_title = L"") : parent_title_(parent_title) {}

  void SetUp() override {
    parent_ = CreateWindowExW(0, L"STATIC", parent_title_, WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_);
  }
  void TearDown() override {
    host_.reset();
    DestroyWindow(parent_);
  }

  // A host made with `settings` whose view is ready.
  FakeController& start_host(ViewSettings settings) {
    host_ = WebViewHost::create(environment_.get(), parent_, std::move(settings));
    auto controllers = environment_->complete_controllers();
    EXPECT_EQ(controllers.size(), 1u);
    controller_ = controllers.front();
    return *controller_.get();
  }

  HWND parent_ = nullptr;
  ComPtr<FakeEnvironment> environment_ = ComPtr<FakeEnvironment>::adopt(new FakeEnvironment);
  ComPtr<FakeController> controller_;
  std::shared_ptr<WebViewHost> host_;

 private:
  const wchar_t* parent_title_;
};

}  // namespace tavoru::win32::webview2::testing

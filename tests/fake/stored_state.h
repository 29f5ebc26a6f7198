#pragma once

// A fake app whose data folder starts empty, and the state files in it, for
// tests of whatever reads or writes them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/fake/fake_platform.h"

namespace tavoru::fake {

// A well-formed widget code.
inline const std::string kWidgetCode = "painel01.0123456789abcdef-_CDEF0123456789";

class StoredStateTest : public ::testing::Test {
 protected:
  TempDir temp;
  std::filesystem::path dir = temp.path() / "app.tavoru.windows";
  FakeApp app{dir};

  // Puts `bytes` into the state file `name`, creating the folder.
  void store(std::string_view name, std::string_view bytes);
  // The bytes of the state file `name`; empty when it is missing.
  std::string stored(std::string_view name) const;
};

}  // namespace tavoru::fake

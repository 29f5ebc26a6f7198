// The executable's resources, read back from a program built with them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/identity.h"
#include "base/version.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/system/wide_text.h"
#include "test_support.h"

namespace tavoru::win32 {
namespace {

std::wstring built_program() { return testing::program_folder() + L"tavoru_handoff_peer.exe"; }

class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ =
        LoadLibraryExW(built_program().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  std::string_view resource(LPCWSTR name, LPCWSTR type) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module_, found)};
  }

  HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bits_per_pixel;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(ProgramResources, IconGroupHoldsSixSizesOf32BitImages) {
  const std::string_view group = resource(MAKEINTRESOURCEW(TAVORU_APPLICATION_ICON), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof count);
  ASSERT_EQ(group.size(), 6u + count * sizeof(IconGroupEntry));

  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconGroupEntry entry{};
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    const int size = entry.width == 0 ? 256 : entry.width;
    sizes.push_back(size);
    EXPECT_EQ(entry.bits_per_pixel, 32) << size << " px, in the group";
    // The image itself: a DIB header, or a PNG header for the large one.
    const std::string_view image = resource(MAKEINTRESOURCEW(entry.id), RT_ICON);
    ASSERT_GE(image.size(), 40u) << size;
    if (image.substr(0, 4) == "\x89PNG") {
      EXPECT_EQ(image[24], 8) << size << " px PNG: 8 bits a channel";
      EXPECT_EQ(image[25], 6) << size << " px PNG: RGBA";
    } else {
      BITMAPINFOHEADER header{};
      std::memcpy(&header, image.data(), sizeof header);
      EXPECT_EQ(header.biWidth, size);
      EXPECT_EQ(header.biHeight, size * 2) << "colour and mask rows";
      EXPECT_EQ(header.biBitCount, 32) << size << " px, in the image";
    }
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

TEST_F(ProgramResources, ManifestDependsOnCommonControlsSix) {
  const std::string_view manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_FALSE(manifest.empty());
  const auto dependency = manifest.find("<dependency>");
  ASSERT_NE(dependency, std::string_view::npos);
  const std::string_view rest = manifest.substr(dependency);
  EXPECT_NE(rest.find("name=\"Microsoft.Windows.Common-Controls\""), std::string_view::npos);
  EXPECT_NE(rest.find("version=\"6.0.0.0\""), std::string_view::npos);
  EXPECT_NE(rest.find("publicKeyToken=\"6595b64144ccf1df\""), std::string_view::npos);
}

TEST_F(ProgramResources, ManifestMakesTheProcessPerMonitorDpiAwareV2) {
  const std::string_view manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  const auto awareness = manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">");
  ASSERT_NE(awareness, std::string_view::npos);
  EXPECT_EQ(manifest.substr(manifest.find('>', awareness) + 1, std::string_view("PerMonitorV2<").size()),
            "PerMonitorV2<");
  EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm<"),
            std::string_view::npos);
  // The loader applied it to this process, which carries the same manifest.
  // (Wine 8 knows no V2 and stops at per-monitor, which V2 reports too.)
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST(VersionResource, NamesTheProductAndTheProgramVersion) {
  const std::wstring program = built_program();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  ASSERT_GE(length, sizeof(Translation));
  wchar_t prefix[64];
  swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->code_page);

  const std::string version = base::to_string(base::application_version());
  EXPECT_EQ(version, "2.0.11");
  const std::pair<const wchar_t*, std::string> expected[] = {
      {L"CompanyName", std::string(base::kProductName)},
      {L"FileDescription", std::string(base::kProductName)},
      {L"ProductName", std::string(base::kProductName)},
      {L"FileVersion", version},
      {L"ProductVersion", version},
  };
  for (const auto& [name, value] : expected) {
    wchar_t* text = nullptr;
    UINT chars = 0;
    const std::wstring path = std::wstring(prefix) + name;
    ASSERT_TRUE(VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &chars)) << to_utf8(name);
    EXPECT_EQ(to_utf8(text), value) << to_utf8(name);
  }

  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const auto& v = base::application_version();
  EXPECT_EQ(fixed->dwFileVersionMS, (v.major << 16) | v.minor);
  EXPECT_EQ(fixed->dwFileVersionLS, v.patch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
}

}  // namespace
}  // namespace tavoru::win32

#pragma once

#include <string>
#include <string_view>

namespace tavoru::base {

inline constexpr std::string_view kProductName = "Tavoru";
inline constexpr std::string_view kIdentifier = "app.tavoru.windows";
inline constexpr std::string_view kPackageName = "tavoru";
inline constexpr std::string_view kPackageDescription = "Tavoru para Windows";

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

// Name, version and identifier as the program hands them to the backend.
Identity identity();

}  // namespace tavoru::base

#pragma once

#include <string_view>

#include "platform/api.h"

namespace tavoru::app {

inline constexpr std::string_view kProductName = "Tavoru";
inline constexpr std::string_view kIdentifier = "app.tavoru.windows";
inline constexpr std::string_view kPackageName = "tavoru";
inline constexpr std::string_view kPackageDescription = "Tavoru para Windows";

// Name, version and identifier as the framework is given them.
platform::Identity identity();

}  // namespace tavoru::app

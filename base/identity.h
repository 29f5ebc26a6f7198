#pragma once

#include <string>
#include <string_view>

namespace tavoru::base {

inline constexpr std::string_view kProductName = "Tavoru";
inline constexpr std::string_view kIdentifier = "app.tavoru.windows";
inline constexpr std::string_view kPackageName = "tavoru";
inline constexpr std::string_view kPackageDescription = "Tavoru para Windows";
// The language of the program's texts and of the service it shows, as a
// BCP 47 tag.
inline constexpr std::string_view kLanguage = "pt-BR";

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  // The executable's name, which desktops know the program's windows by
  // (its desktop entry names them so); empty: the toolkit's own choice.
  std::string program_name = {};
};

// Name, version, identifier and program name as the program hands them to
// the backend.
Identity identity();

}  // namespace tavoru::base

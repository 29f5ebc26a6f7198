#pragma once

#include <string_view>

namespace tavoru::assets {

// The bytes of assets/start_page.html, compiled into the program.
std::string_view start_page_html();

}  // namespace tavoru::assets

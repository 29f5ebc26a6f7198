#pragma once

#include <string_view>

namespace tavoru::assets {

// The bytes of assets/offline_page.html, compiled into the program: the page
// shown while the service cannot be reached, with {{titulo}} and
// {{mensagem}} to fill in.
std::string_view offline_page_html();

}  // namespace tavoru::assets

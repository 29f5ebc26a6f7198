#pragma once

// The two URI schemes the backend serves inside the web engine.

#include <string_view>

namespace tavoru::gtk {

// The program's own local content, e.g. tavoru://localhost/index.html.
inline constexpr std::string_view kLocalScheme = "tavoru";
// The origin the engine gives pages of the local content.
inline constexpr std::string_view kLocalOrigin = "tavoru://localhost";
inline constexpr std::string_view kLocalRoot = "tavoru://localhost/";

// Page calls: POST tavoru-ipc://localhost/<command>, the body holding the
// arguments (JSON text, or raw bytes when the query is "bytes").
inline constexpr std::string_view kBridgeScheme = "tavoru-ipc";
inline constexpr std::string_view kBridgeEndpoint = "tavoru-ipc://localhost/";
inline constexpr std::string_view kBridgeBytesQuery = "bytes";

}  // namespace tavoru::gtk

#pragma once

// What keeps the scripts of other sites' frames from writing the clipboard,
// where the engine lets any frame do so in answer to a click.

#include <string>
#include <vector>

namespace tavoru::page {

// A script for the page script's additions: in a frame of none of `origins`
// (serialized), scripts can neither write the clipboard (the asynchronous
// clipboard and the copy and cut commands) nor change what the user copies.
std::string clipboard_guard_script(const std::vector<std::string>& origins);

}  // namespace tavoru::page

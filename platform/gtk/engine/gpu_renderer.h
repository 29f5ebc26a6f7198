#pragma once

// Whether the machine can render with a GPU: the kernel gives each GPU that
// renders a node named renderD<N> in /dev/dri. Without one the engine's
// compositing path would run on the CPU, costing memory and start-up time
// and buying nothing. Kept free of system calls so the rule can be checked.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tavoru::gtk {

inline bool has_gpu_render_node(const std::vector<std::string>& dri_entries) {
  return std::ranges::any_of(dri_entries, [](std::string_view name) {
    constexpr std::string_view kPrefix = "renderD";
    return name.size() > kPrefix.size() && name.starts_with(kPrefix) &&
           std::all_of(name.begin() + kPrefix.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
  });
}

}  // namespace tavoru::gtk

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gtk/engine/gpu_renderer.h"

namespace tavoru::gtk {
namespace {

TEST(GpuRenderer, OnlyARenderNodeCountsAsAGpuThatRenders) {
  struct Case {
    std::vector<std::string> entries;
    bool gpu;
  } cases[] = {
      {{}, false},
      {{"card0"}, false},  // a display controller alone renders nothing
      {{"by-path", "card0", "renderD128"}, true},
      {{"renderD129"}, true},
      {{"renderD"}, false},
      {{"renderDx"}, false},
      {{"xrenderD128"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_gpu_render_node(c.entries), c.gpu) << ::testing::PrintToString(c.entries);
  }
}

}  // namespace
}  // namespace tavoru::gtk

#pragma once

// What a window shows the moment it is mapped after being hidden, decided
// once from its settings. Kept free of toolkit calls so the rule can be
// checked on its own.

#include "platform/api.h"

namespace tavoru::gtk {

enum class HiddenDrawing {
  // Nothing kept: a popup, or a window on the wallpaper layer, which stays
  // shown.
  None,
  // The frame it showed last (LastFrame), kept from hiding until it has
  // drawn anew.
  LastFrame,
  // The same, for a window that starts hidden with a page: the page is drawn
  // offscreen first (FirstFrameStage), and that drawing is the last frame it
  // keeps until first shown. The stage fills the last frame, so this is never
  // without it.
  FirstFrameOffscreen,
};

inline HiddenDrawing hidden_drawing(bool program_window, const platform::WindowSettings& settings) {
  if (!program_window || settings.always_on_bottom) return HiddenDrawing::None;
  if (!settings.visible && !settings.url.empty() && settings.resizable) return HiddenDrawing::FirstFrameOffscreen;
  return HiddenDrawing::LastFrame;
}

}  // namespace tavoru::gtk

// The opening and closing effects an application picks for a host window
// (ExHost::ShowWindowEffect, ExHost::CloseEffect).
#pragma once

#include "dui/core/window_effects.h"

namespace tandrel {

enum class WindowOpenEffect : int {
  kPlain = kShowPlain,          // no animation
  kFade = kShowFade,            // whole image fades in
  kWipeLeft = kShowWipeLeft,    // wipe from the left
  kWipeRight = kShowWipeRight,  // wipe from the right
  kWipeTop = kShowWipeTop,      // wipe from the top
  kZoom = kShowZoom,            // grows from the middle
};

enum class WindowCloseEffect : int {
  kNone = kCloseNone,
  kFade = kCloseFade,
  kShrink = kCloseShrink,          // grows a little, then shrinks while fading
  kToRight = kCloseToRight,        // vanishes from the left
  kToLeft = kCloseToLeft,          // vanishes from the right
  kToBottom = kCloseToBottom,      // vanishes from the top
  kZoom = kCloseZoom,
};

}  // namespace tandrel

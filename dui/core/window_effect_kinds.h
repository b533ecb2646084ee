// The opening and closing effects an application picks for a host window
// (ExHost::ShowWindowEffect, ExHost::CloseEffect). A value outside the list
// plays as the default branch of its kind (a wipe from the bottom, or a
// vanishing towards the top).
#pragma once

namespace tandrel {

enum class WindowOpenEffect : int {
  kPlain = 0,      // no animation
  kFade = 1,       // whole image fades in
  kWipeLeft = 3,   // wipe from the left
  kWipeRight = 4,  // wipe from the right
  kWipeTop = 5,    // wipe from the top
  kZoom = 7,       // grows from the middle
};

enum class WindowCloseEffect : int {
  kNone = 0,
  kFade = 1,
  kShrink = 2,     // grows a little, then shrinks while fading
  kToRight = 3,    // vanishes from the left
  kToLeft = 4,     // vanishes from the right
  kToBottom = 5,   // vanishes from the top
  kZoom = 7,
};

// Steps of each effect (a test and a benchmark count pushes by them).
inline constexpr int kShowSteps = 10;
[[nodiscard]] constexpr int CloseSteps(WindowCloseEffect kind) noexcept {
  return kind == WindowCloseEffect::kShrink ? 20 : 15;
}

}  // namespace tandrel

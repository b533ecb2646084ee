// Window effects of a host: the opening effect (ShowWindowEffect), the closing
// effect played on WM_CLOSE (CloseEffect), and the skin cross-fade (FadeTick).
// They are operations of ExHost (host.h); this header names their kinds.
#pragma once

namespace tandrel {

// Opening effects.
inline constexpr int kShowPlain = 0;       // no animation
inline constexpr int kShowFade = 1;        // whole image fades in
inline constexpr int kShowWipeLeft = 3;    // wipe from the left
inline constexpr int kShowWipeRight = 4;   // wipe from the right
inline constexpr int kShowWipeTop = 5;     // wipe from the top (the main window's)
inline constexpr int kShowZoom = 7;        // grows from the middle
// Closing effects.
inline constexpr int kCloseNone = 0;
inline constexpr int kCloseFade = 1;
inline constexpr int kCloseShrink = 2;     // grows a little, then shrinks while fading (the main window's)
inline constexpr int kCloseToRight = 3;    // vanishes from the left
inline constexpr int kCloseToLeft = 4;     // vanishes from the right
inline constexpr int kCloseToBottom = 5;   // vanishes from the top
inline constexpr int kCloseZoom = 7;

// Steps of each effect (a test and a benchmark count pushes by them).
inline constexpr int kShowSteps = 10;
[[nodiscard]] constexpr int CloseSteps(int kind) noexcept { return kind == 2 ? 20 : 15; }

}  // namespace tandrel

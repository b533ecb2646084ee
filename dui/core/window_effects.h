// WindowEffects: a host window's opening effect (ExHost::ShowWindowEffect)
// and the closing effect it plays on WM_CLOSE (ExHost::CloseEffect), and the
// kinds of both. The skin cross-fade belongs to HostComposer.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <optional>

#include "dui/core/host_core.h"

namespace tandrel {

class HostComposer;
class Surface;

// Opening effects.
inline constexpr int kShowPlain = 0;       // no animation
inline constexpr int kShowFade = 1;        // whole image fades in
inline constexpr int kShowWipeLeft = 3;    // wipe from the left
inline constexpr int kShowWipeRight = 4;   // wipe from the right
inline constexpr int kShowWipeTop = 5;     // wipe from the top
inline constexpr int kShowZoom = 7;        // grows from the middle
// Closing effects.
inline constexpr int kCloseNone = 0;
inline constexpr int kCloseFade = 1;
inline constexpr int kCloseShrink = 2;     // grows a little, then shrinks while fading
inline constexpr int kCloseToRight = 3;    // vanishes from the left
inline constexpr int kCloseToLeft = 4;     // vanishes from the right
inline constexpr int kCloseToBottom = 5;   // vanishes from the top
inline constexpr int kCloseZoom = 7;

// Steps of each effect (a test and a benchmark count pushes by them).
inline constexpr int kShowSteps = 10;
[[nodiscard]] constexpr int CloseSteps(int kind) noexcept { return kind == 2 ? 20 : 15; }

class WindowEffects {
 public:
  WindowEffects(HostCore& core, HostComposer& composer) noexcept
      : core_(core), composer_(composer) {}

  // Shows the window with the opening effect of the kind (duration in ms, 200).
  void Show(int kind, std::optional<int> duration = {});
  // The closing effect WM_CLOSE plays before hiding the window.
  void CloseEffect(int kind) noexcept { closeEffect_ = kind; }
  // Plays the closing effect of the kind set now.
  void PlayClose();

 private:
  // The steps draw into the target from the composed image and answer the
  // pause before the next one (ms).
  int DrawShowStep(int kind, int step, int length, HDC target) const;
  int DrawShrinkStep(int step, const Surface& target, Gdiplus::GpImage* view) const;
  void DrawVanishStep(int kind, int step, HDC target);

  HostCore& core_;
  HostComposer& composer_;
  int closeEffect_ = kCloseNone;
};

}  // namespace tandrel

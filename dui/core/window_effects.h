// WindowEffects: a host window's opening effect (ExHost::ShowWindowEffect)
// and the closing effect it plays on WM_CLOSE (ExHost::CloseEffect), and the
// kinds of both. The skin cross-fade belongs to HostComposer.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <optional>

#include "dui/core/host_core.h"
#include "dui/core/window_effect_kinds.h"

namespace tandrel {

class HostComposer;
class Surface;

class WindowEffects {
 public:
  WindowEffects(HostCore& core, HostComposer& composer) noexcept
      : core_(core), composer_(composer) {}

  // Shows the window with the opening effect of the kind (duration in ms, 200).
  void Show(WindowOpenEffect kind, std::optional<int> duration = {});
  // The closing effect WM_CLOSE plays before hiding the window.
  void CloseEffect(WindowCloseEffect kind) noexcept { closeEffect_ = kind; }
  // Plays the closing effect of the kind set now.
  void PlayClose();

 private:
  // The steps draw into the target from the composed image and answer the
  // pause before the next one (ms).
  int DrawShowStep(WindowOpenEffect kind, int step, int length, HDC target) const;
  int DrawShrinkStep(int step, const Surface& target, Gdiplus::GpImage* view) const;
  void DrawVanishStep(WindowCloseEffect kind, int step, HDC target);

  HostCore& core_;
  HostComposer& composer_;
  WindowCloseEffect closeEffect_ = WindowCloseEffect::kNone;
};

}  // namespace tandrel

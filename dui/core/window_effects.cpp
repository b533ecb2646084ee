// The host's window effects: opening and closing. They run synchronously on
// the window's thread and process pending messages between steps; the host
// is suspended meanwhile, so nothing else composes, presents or takes mouse
// input.
#include "dui/core/window_effects.h"

#include <algorithm>

#include "dui/core/gdiplus_services.h"
#include "dui/core/host_composer.h"
#include "dui/core/surface.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

void ClearSurface(const Surface& surface) {
  // Finishes pending GDI drawing before the pixels are written directly.
  GdiFlush();
  const int w = surface.width();
  const int h = surface.height();
  if (w <= 0 || h <= 0) return;
  // Bottom-up: the bottom row starts the block.
  std::fill_n(surface.Row(h - 1), static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
}

// source over target (both premultiplied) at a constant alpha, stretched
// from the source rectangle into the target rectangle.
void Blend(HDC target, const RECT& to, HDC source, const RECT& from, int alpha) {
  // Zero alpha or an empty rectangle draws nothing, so the first opening step (alpha 0) leaves its
  // frame empty.
  if (alpha <= 0 || to.right <= to.left || to.bottom <= to.top || from.right <= from.left ||
      from.bottom <= from.top) {
    return;
  }
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(std::min(alpha, 255)), AC_SRC_ALPHA};
  GdiAlphaBlend(target, to.left, to.top, to.right - to.left, to.bottom - to.top, source, from.left,
                from.top, from.right - from.left, from.bottom - from.top, blend);
}

void BlendSame(HDC target, HDC source, const RECT& area, int alpha) {
  Blend(target, area, source, area, alpha);
}

// A negative pause, as from a negative duration divided by 10, becomes no pause.
void SleepMs(int ms) { Sleep(static_cast<DWORD>(std::max(ms, 0))); }

}  // namespace

// --- opening ------------------------------------------------------------

void WindowEffects::Show(WindowOpenEffect kind, std::optional<int> duration) {
  if (core_.window == nullptr) return;
  const int length = duration.value_or(200);
  ProcessPendingMessages();
  if (kind == WindowOpenEffect::kPlain) {
    if (composer_.Blur() != 0) composer_.ApplyBlur(false);
    ShowWindow(core_.window, SW_SHOWNORMAL);
    return;
  }
  // When the composer's Alpha() is -1, the window is made layered only for the effect, and the
  // flag is removed again at the end.
  const bool ordinary = composer_.Alpha() == -1;
  const LONG exStyle = GetWindowLongW(core_.window, GWL_EXSTYLE);
  if (ordinary) {
    SetWindowLongW(core_.window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    composer_.ApplySkinRegion();
  }
  {
    const SuspendScope hold(core_.suspension);
    Surface temp;
    MakeSurface(temp, composer_.WindowDc(), core_.width, core_.height, false);
    // Pushed before ShowWindow, so the window's first visible content is this surface.
    if (temp) composer_.PushImage(temp.dc());
    ShowWindow(core_.window, SW_SHOWNORMAL);
    if (composer_.Blur() != 0) composer_.ApplyBlur(true);
    // If the surface could not be made, no step runs and only the final composed image is pushed.
    for (int i = 1; i <= kShowSteps && temp; ++i) {
      ClearSurface(temp);
      const int sleep = DrawShowStep(kind, i, length, temp.dc());
      composer_.PushImage(temp.dc());
      SleepMs(sleep);
      ProcessPendingMessages();
    }
    // The last step draws at alpha 225, so the fully composed image is pushed afterwards to end
    // opaque.
    composer_.PushImage(composer_.Memory().dc());
    if (composer_.Blur() != 0) composer_.ApplyBlur(false);
    temp.Release();
    if (ordinary) SetWindowLongW(core_.window, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
  }  // resuming composes the moves refused meanwhile
  composer_.Present();
  RedrawWindow(core_.window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

int WindowEffects::DrawShowStep(WindowOpenEffect kind, int step, int length, HDC target) const {
  const int w = core_.width;
  const int h = core_.height;
  HDC memory = composer_.Memory().dc();
  // Step 1 gives 0, so the first frame is empty; step 10 gives 225.
  const int alpha = 25 * (step - 1);
  switch (kind) {
    case WindowOpenEffect::kFade:
      BlendSame(target, memory, RECT{0, 0, w, h}, alpha);
      // The pause splits the duration over ten steps: 200 ms gives 20 ms each.
      return length / 10;
    case WindowOpenEffect::kZoom: {
      // The inset per side shrinks to 0 at step 10. For w 380, 380 × 0.1 / 10 = 3.8 truncates to
      // 3, so step 1 insets by 27 and step 9 by 3.
      const int dx = static_cast<int>(w * 0.1 / 10) * (10 - step);
      const int dy = static_cast<int>(h * 0.1 / 10) * (10 - step);
      Blend(target, RECT{dx, dy, w - dx, h - dy}, memory, RECT{0, 0, w, h}, alpha);
      // Zoom ignores the duration: its pauses run from 10 ms down to 1 ms.
      return 11 - step;
    }
    default: {
      // Wipes: the part already uncovered at the step alpha, then 100 lines
      // beyond it fading out.
      const bool columns = kind == WindowOpenEffect::kWipeLeft || kind == WindowOpenEffect::kWipeRight;
      // Mirrored for kWipeRight and for every kind that is neither left nor top, including the
      // bottom wipe taken by values outside the list.
      const bool fromEnd = kind == WindowOpenEffect::kWipeRight || (kind != WindowOpenEffect::kWipeLeft && kind != WindowOpenEffect::kWipeTop);
      const int extent = columns ? w : h;
      // The uncovered length grows per step: for h 250 it is 0 at step 1, then 25 more each step,
      // up to 225 at step 10.
      const int e = (step - 1) * (extent / 10);
      auto line = [&](int from, int to) {  // [from, to) along the wipe axis
        from = std::clamp(from, 0, extent);
        to = std::clamp(to, 0, extent);
        // Counted from the far end: with extent 250, line(0, 25) becomes [225, 250).
        if (fromEnd) {
          const int f = extent - to;
          to = extent - from;
          from = f;
        }
        return columns ? RECT{from, 0, to, h} : RECT{0, from, w, to};
      };
      BlendSame(target, memory, line(0, e), alpha);
      for (int j = 1; j <= 100; ++j) {
        const int at = e + j - 1;
        if (at >= extent) break;
        BlendSame(target, memory, line(at, at + 1), static_cast<int>(alpha / 100.0 * (101 - j)));
      }
      return length / 10;
    }
  }
}

// --- closing ------------------------------------------------------------

void WindowEffects::PlayClose() {
  const WindowCloseEffect kind = closeEffect_;
  const Surface& memory = composer_.Memory();
  // Nothing plays for kNone, without a window, or without a composed image.
  if (kind == WindowCloseEffect::kNone || core_.window == nullptr || !memory) return;
  Surface temp;
  if (!MakeSurface(temp, composer_.WindowDc(), core_.width, core_.height, true)) return;
  // GDI+ drawing on the composed image must be finished before BitBlt reads it through its DC.
  gp::GdipFlush(memory.graphics(), Gdiplus::FlushIntentionSync);
  BitBlt(temp.dc(), 0, 0, core_.width, core_.height, memory.dc(), 0, 0, SRCCOPY);
  if (composer_.Alpha() == -1) {
    SetWindowLongW(core_.window, GWL_EXSTYLE, GetWindowLongW(core_.window, GWL_EXSTYLE) | WS_EX_LAYERED);
  }
  // The window shows the copy before the host is suspended for the rest of the function.
  composer_.PushImage(temp.dc());
  const SuspendScope hold(core_.suspension);
  if (composer_.Blur() != 0 && (kind == WindowCloseEffect::kFade || kind == WindowCloseEffect::kShrink || kind == WindowCloseEffect::kZoom)) {
    composer_.ApplyBlur(true);
  }
  // The shrinking kind draws fractional rectangles from a view of the composed image.
  const BitmapHandle view = kind == WindowCloseEffect::kShrink ? PixelView(memory) : BitmapHandle{};
  for (int i = 1; i <= CloseSteps(kind); ++i) {
    ClearSurface(temp);
    // The vanishing kinds keep this 8 ms pause.
    int sleep = 8;
    switch (kind) {
      case WindowCloseEffect::kFade:
        // Alpha falls by 17 per step: 238 at step 1, down to 0 at step 15, which Blend skips.
        BlendSame(temp.dc(), memory.dc(), RECT{0, 0, core_.width, core_.height}, 255 - 17 * i);
        sleep = 10;
        break;
      case WindowCloseEffect::kShrink:
        sleep = DrawShrinkStep(i, temp, view.get());
        break;
      case WindowCloseEffect::kZoom: {
        const int w = core_.width;
        const int h = core_.height;
        // The inset grows per step. For w 380, 380 × 0.1 / 15 = 2.53 truncates to 2, so step 15
        // insets by 28. Pauses go from 12 ms down to 1 ms.
        const int dx = static_cast<int>(w * 0.1 / 15) * (i - 1);
        const int dy = static_cast<int>(h * 0.1 / 15) * (i - 1);
        Blend(temp.dc(), RECT{dx, dy, w - dx, h - dy}, memory.dc(), RECT{0, 0, w, h}, 255 - 17 * i);
        sleep = std::max(13 - i, 1);
        break;
      }
      // kToRight, kToLeft, kToBottom, and any value outside the list.
      default:
        DrawVanishStep(kind, i, temp.dc());
        break;
    }
    composer_.PushImage(temp.dc());
    SleepMs(sleep);
  }
  // The last pushed frame is fully transparent.
  ClearSurface(temp);
  composer_.PushImage(temp.dc());
}

int WindowEffects::DrawShrinkStep(int step, const Surface& target, Gdiplus::GpImage* view) const {
  const auto w = static_cast<float>(core_.width);
  const auto h = static_cast<float>(core_.height);
  // Grows a little for three steps, then shrinks towards the middle.
  Gdiplus::RectF to;
  // Steps 1 to 3 grow each side by 0.75, 1.5 and 2.25 pixels. From step 4, with k = 2 × (step −
  // 3), the origin is k/2 − 5 and the size is the window's plus 10 − k. So step 4 starts at −4
  // with w + 8, and step 20 starts at 12 with w − 24.
  if (step <= 3) {
    const float grow = 0.75f * static_cast<float>(step);
    to = Gdiplus::RectF(-grow, -grow, w + 2 * grow, h + 2 * grow);
  } else {
    const auto k = static_cast<float>(2 * (step - 3));
    to = Gdiplus::RectF(k / 2 - 5, k / 2 - 5, w + 10 - k, h + 10 - k);
  }
  Gdiplus::GpGraphics* g = target.graphics();
  gdip::Clear(g, 0);
  // Opacity is 255 − 12 × step out of 255: 243 at step 1, 15 at step 20.
  ImageAttributesHandle attributes = gdip::AlphaAttributes(static_cast<float>(255 - 12 * step) / 255.0f);
  gdip::DrawImagePart(g, view, to, Gdiplus::RectF(0, 0, w, h), attributes.get());
  // A synchronous flush, so the GDI+ drawing is complete before the surface is pushed through its
  // DC.
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  // Pauses 15 ms at step 1, falling to 10 ms from step 6 on.
  return std::max(16 - step, 10);
}

void WindowEffects::DrawVanishStep(WindowCloseEffect kind, int step, HDC target) {
  const int w = core_.width;
  const int h = core_.height;
  HDC memory = composer_.Memory().dc();
  // The part that remains shrinks towards the kept edge; the last 100
  // lines before the vanishing edge fade out.
  const bool columns = kind == WindowCloseEffect::kToRight || kind == WindowCloseEffect::kToLeft;
  const int extent = columns ? w : h;
  // The length still shown: for w 380, 380 / 15 = 25, so 355 remain at step 1 and 5 at step 15.
  const int remaining = extent - step * (extent / 15);
  const int alpha = 255 - 17 * step;
  // Towards the right or the bottom keeps the far part; the rest the near part.
  const bool keepFar = kind == WindowCloseEffect::kToRight || kind == WindowCloseEffect::kToBottom;
  // Distance d (1 = at the vanishing edge) to a line's position.
  auto lineAt = [&](int d) { return keepFar ? extent - remaining + d - 1 : remaining - d; };
  auto span = [&](int from, int to) { return columns ? RECT{from, 0, to, h} : RECT{0, from, w, to}; };
  // The remaining part without the 100-line band at the vanishing edge; it is drawn only when more
  // than 100 lines remain.
  const RECT solid = span(keepFar ? extent - remaining + 100 : 0, keepFar ? extent : remaining - 100);
  if (remaining > 100) BlendSame(target, memory, solid, alpha);
  for (int d = 1; d <= std::min(100, remaining); ++d) {
    const int at = lineAt(d);
    BlendSame(target, memory, span(at, at + 1), static_cast<int>(alpha / 100.0 * d));
  }
  // Blur covers only the solid part, and only while that part exists.
  if (composer_.Blur() != 0 && remaining > 100) {
    composer_.ApplyBlurRect(solid.left, solid.top, solid.right, solid.bottom, 6);
  }
}

}  // namespace tandrel

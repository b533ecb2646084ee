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

void SleepMs(int ms) { Sleep(static_cast<DWORD>(std::max(ms, 0))); }

}  // namespace

// --- opening ------------------------------------------------------------

void WindowEffects::Show(int kind, std::optional<int> duration) {
  if (core_.window == nullptr) return;
  const int length = duration.value_or(200);
  ProcessPendingMessages();
  if (kind == kShowPlain) {
    if (composer_.Blur() != 0) composer_.ApplyBlur(false);
    ShowWindow(core_.window, SW_SHOWNORMAL);
    return;
  }
  const int w = core_.width;
  const int h = core_.height;
  const bool ordinary = composer_.Alpha() == -1;
  const LONG exStyle = GetWindowLongW(core_.window, GWL_EXSTYLE);
  if (ordinary) {
    SetWindowLongW(core_.window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    composer_.ApplySkinRegion();
  }
  core_.suspended = 1;
  Surface temp;
  MakeSurface(temp, composer_.WindowDc(), w, h, false);
  if (temp) composer_.PushImage(temp.dc());
  ShowWindow(core_.window, SW_SHOWNORMAL);
  if (composer_.Blur() != 0) composer_.ApplyBlur(true);

  HDC memory = composer_.Memory().dc();
  for (int i = 1; i <= kShowSteps && temp; ++i) {
    ClearSurface(temp);
    const int alpha = 25 * (i - 1);
    int sleep = length / 10;
    switch (kind) {
      case kShowFade:
        BlendSame(temp.dc(), memory, RECT{0, 0, w, h}, alpha);
        break;
      case kShowZoom: {
        const int dx = static_cast<int>(w * 0.1 / 10) * (10 - i);
        const int dy = static_cast<int>(h * 0.1 / 10) * (10 - i);
        Blend(temp.dc(), RECT{dx, dy, w - dx, h - dy}, memory, RECT{0, 0, w, h}, alpha);
        sleep = 11 - i;
        break;
      }
      default: {
        // Wipes: the part already uncovered at the step alpha, then 100 lines
        // beyond it fading out.
        const bool columns = kind == kShowWipeLeft || kind == kShowWipeRight;
        const bool fromEnd = kind == kShowWipeRight || (kind != kShowWipeLeft && kind != kShowWipeTop);
        const int extent = columns ? w : h;
        const int e = (i - 1) * (extent / 10);
        auto line = [&](int from, int to) {  // [from, to) along the wipe axis
          from = std::clamp(from, 0, extent);
          to = std::clamp(to, 0, extent);
          if (fromEnd) {
            const int f = extent - to;
            to = extent - from;
            from = f;
          }
          return columns ? RECT{from, 0, to, h} : RECT{0, from, w, to};
        };
        BlendSame(temp.dc(), memory, line(0, e), alpha);
        for (int j = 1; j <= 100; ++j) {
          const int at = e + j - 1;
          if (at >= extent) break;
          BlendSame(temp.dc(), memory, line(at, at + 1),
                    static_cast<int>(alpha / 100.0 * (101 - j)));
        }
        break;
      }
    }
    composer_.PushImage(temp.dc());
    SleepMs(sleep);
    ProcessPendingMessages();
  }
  composer_.PushImage(memory);
  if (composer_.Blur() != 0) composer_.ApplyBlur(false);
  temp.Release();
  if (ordinary) SetWindowLongW(core_.window, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
  composer_.SetSuspended(false);
  composer_.Present();
  RedrawWindow(core_.window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// --- closing ------------------------------------------------------------

void WindowEffects::PlayClose() {
  const int kind = closeEffect_;
  if (kind == kCloseNone || core_.window == nullptr || !composer_.Memory()) return;
  const int w = core_.width;
  const int h = core_.height;
  Surface temp;
  if (!MakeSurface(temp, composer_.WindowDc(), w, h, true)) return;
  HDC memory = composer_.Memory().dc();
  gp::GdipFlush(composer_.Memory().graphics(), Gdiplus::FlushIntentionSync);
  BitBlt(temp.dc(), 0, 0, w, h, memory, 0, 0, SRCCOPY);
  if (composer_.Alpha() == -1) {
    SetWindowLongW(core_.window, GWL_EXSTYLE, GetWindowLongW(core_.window, GWL_EXSTYLE) | WS_EX_LAYERED);
  }
  composer_.PushImage(temp.dc());
  core_.suspended = 1;
  if (composer_.Blur() != 0 && (kind == kCloseFade || kind == kCloseShrink || kind == kCloseZoom)) {
    composer_.ApplyBlur(true);
  }

  // A premultiplied view of the composed image for the fractional rectangles of kind 2.
  BitmapHandle view;
  if (kind == kCloseShrink) {
    GdiFlush();
    Gdiplus::GpBitmap* bitmap = nullptr;
    const int stride = static_cast<int>(reinterpret_cast<BYTE*>(composer_.Memory().Row(1)) -
                                        reinterpret_cast<BYTE*>(composer_.Memory().Row(0)));
    gp::GdipCreateBitmapFromScan0(w, h, stride, PixelFormat32bppPARGB,
                                  reinterpret_cast<BYTE*>(composer_.Memory().Row(0)), &bitmap);
    view.reset(bitmap);
  }

  const int steps = CloseSteps(kind);
  for (int i = 1; i <= steps; ++i) {
    ClearSurface(temp);
    int sleep = 8;
    switch (kind) {
      case kCloseFade:
        BlendSame(temp.dc(), memory, RECT{0, 0, w, h}, 255 - 17 * i);
        sleep = 10;
        break;
      case kCloseShrink: {
        Gdiplus::RectF to;
        if (i <= 3) {
          const float grow = 0.75f * static_cast<float>(i);
          to = Gdiplus::RectF(-grow, -grow, static_cast<float>(w) + 2 * grow,
                              static_cast<float>(h) + 2 * grow);
        } else {
          const auto k = static_cast<float>(2 * (i - 3));
          to = Gdiplus::RectF(k / 2 - 5, k / 2 - 5, static_cast<float>(w) + 10 - k,
                              static_cast<float>(h) + 10 - k);
        }
        Gdiplus::GpGraphics* g = temp.graphics();
        gdip::Clear(g, 0);
        ImageAttributesHandle attributes =
            gdip::AlphaAttributes(static_cast<float>(255 - 12 * i) / 255.0f);
        gdip::DrawImagePart(g, view.get(), to,
                            Gdiplus::RectF(0, 0, static_cast<float>(w), static_cast<float>(h)),
                            attributes.get());
        gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
        sleep = std::max(16 - i, 10);
        break;
      }
      case kCloseZoom: {
        const int dx = static_cast<int>(w * 0.1 / 15) * (i - 1);
        const int dy = static_cast<int>(h * 0.1 / 15) * (i - 1);
        Blend(temp.dc(), RECT{dx, dy, w - dx, h - dy}, memory, RECT{0, 0, w, h}, 255 - 17 * i);
        sleep = std::max(13 - i, 1);
        break;
      }
      default: {
        // The part that remains shrinks towards the kept edge; the last 100
        // lines before the vanishing edge fade out.
        const bool columns = kind == kCloseToRight || kind == kCloseToLeft;
        const int extent = columns ? w : h;
        const int remaining = extent - i * (extent / 15);
        const int alpha = 255 - 17 * i;
        // Kinds 3 and 5 keep the far part (right, bottom); 4 and the rest the near part.
        const bool keepFar = kind == kCloseToRight || kind == kCloseToBottom;
        // Distance d (1 = at the vanishing edge) to a line's position.
        auto lineAt = [&](int d) { return keepFar ? extent - remaining + d - 1 : remaining - d; };
        auto span = [&](int from, int to) {
          return columns ? RECT{from, 0, to, h} : RECT{0, from, w, to};
        };
        if (remaining > 100) {
          const int solidFrom = keepFar ? extent - remaining + 100 : 0;
          const int solidTo = keepFar ? extent : remaining - 100;
          BlendSame(temp.dc(), memory, span(solidFrom, solidTo), alpha);
        }
        for (int d = 1; d <= std::min(100, remaining); ++d) {
          const int at = lineAt(d);
          BlendSame(temp.dc(), memory, span(at, at + 1), static_cast<int>(alpha / 100.0 * d));
        }
        if (composer_.Blur() != 0 && remaining > 100) {
          const int from = keepFar ? extent - remaining + 100 : 0;
          const int to = keepFar ? extent : remaining - 100;
          const RECT r = span(from, to);
          composer_.ApplyBlurRect(r.left, r.top, r.right, r.bottom, 6);
        }
        break;
      }
    }
    composer_.PushImage(temp.dc());
    SleepMs(sleep);
  }
  ClearSurface(temp);
  composer_.PushImage(temp.dc());
  temp.Release();
  core_.suspended = 0;
}

}  // namespace tandrel

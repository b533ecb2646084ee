#include "dui/core/host_composer.h"

#include <algorithm>
#include <cmath>

#include "dui/core/control.h"
#include "dui/core/events.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/host_caption.h"
#include "dui/core/scratch_surface.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

constexpr float kTolerance = 1e-7f;

bool Overlaps(const Rect& a, const Rect& b) noexcept {
  return a.x < b.x + b.width - kTolerance && b.x < a.x + a.width - kTolerance &&
         a.y < b.y + b.height - kTolerance && b.y < a.y + a.height - kTolerance;
}

Gdiplus::RectF ToGp(const Rect& r) noexcept { return ToRectF(r); }

// The whole image into the bounds; any alpha but 255 through a colour matrix.
void DrawAtAlpha(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const Rect& bounds,
                 float alpha) {
  if (image == nullptr) return;
  if (alpha == 255.0f) {
    gdip::DrawImage(graphics, image, ToGp(bounds));
    return;
  }
  const gdip::ImageSize size = gdip::SizeOf(image);
  ImageAttributesHandle attributes = gdip::AlphaAttributes(alpha / 255.0f);
  gdip::DrawImagePart(graphics, image, ToGp(bounds),
                      Gdiplus::RectF(0, 0, static_cast<float>(size.width),
                                     static_cast<float>(size.height)),
                      attributes.get());
}

// The image at its own size with its top-left corner at (x, y).
void DrawOwnSize(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y) {
  if (image == nullptr) return;
  const gdip::ImageSize size = gdip::SizeOf(image);
  gdip::DrawImage(graphics, image,
                  Gdiplus::RectF(x, y, static_cast<float>(size.width),
                                 static_cast<float>(size.height)));
}

// Saves the graphics' clip whole and puts it back when it goes.
class ClipScope {
 public:
  explicit ClipScope(Gdiplus::GpGraphics* graphics) : graphics_(graphics) {
    gp::GdipCreateRegion(saved_.put());
    if (saved_) gp::GdipGetClip(graphics_, saved_.get());
  }
  ~ClipScope() {
    if (saved_) gdip::ClipToRegion(graphics_, saved_.get());
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Gdiplus::GpGraphics* graphics_;
  RegionHandle saved_;
};

// A GDI+ view of a surface's pixels (premultiplied, top row first).
BitmapHandle ViewOf(const Surface& surface) {
  if (!surface) return {};
  GdiFlush();
  Gdiplus::GpBitmap* view = nullptr;
  const int stride = static_cast<int>(reinterpret_cast<BYTE*>(surface.Row(1)) -
                                      reinterpret_cast<BYTE*>(surface.Row(0)));
  gp::GdipCreateBitmapFromScan0(surface.width(), surface.height(), stride, PixelFormat32bppPARGB,
                                reinterpret_cast<BYTE*>(surface.Row(0)), &view);
  return BitmapHandle(view);
}

}  // namespace

// --- surfaces -----------------------------------------------------------

bool HostComposer::Open(const SkinSettings& settings) {
  settings_ = settings;
  windowDc_ = ::tandrel::WindowDc(core_.window);
  const bool made = MakeSurfaces();
  queue_.Init(core_.window, this, memory_.graphics());
  return made;
}

void HostComposer::Close() noexcept {
  queue_.Clear();
  fadeTimer_.reset();
  clip_.reset();
  ownSkin_.reset();  // a shared skin is left to its owner
  skin_ = nullptr;
  fade_.Release();
  memory_.Release();
  background_.Release();
  windowDc_.reset();
  deferred_.clear();
}

void HostComposer::Resize() {
  MakeSurfaces();
  queue_.Init(core_.window, this, memory_.graphics());
  RebuildSkin(std::nullopt, backgroundColor_, 0, true);
}

bool HostComposer::MakeSurfaces() {
  MakeSurface(memory_, windowDc_.get(), core_.width, core_.height, true);
  MakeSurface(background_, windowDc_.get(), core_.width, core_.height, false);
  GrowScratchSurface(core_.width, core_.height);
  return static_cast<bool>(memory_);
}

int HostComposer::BorderStyle(std::optional<int> style) {
  if (style) settings_.borderStyle = *style;
  return settings_.borderStyle;
}

void HostComposer::SetSuspended(bool suspended) {
  core_.suspended = suspended ? 1 : 0;
  if (suspended || deferred_.empty()) return;
  std::vector<Rect> rects;
  rects.swap(deferred_);
  for (const auto& rect : rects) Compose(rect, true);
}

void HostComposer::DeferMove(const Rect& from, const Rect& to) {
  deferred_.push_back(from);
  deferred_.push_back(to);
}

std::uint32_t HostComposer::ComposedPixel(int x, int y) const noexcept {
  if (!memory_ || x < 0 || y < 0 || x >= memory_.width() || y >= memory_.height()) return 0;
  gp::GdipFlush(memory_.graphics(), Gdiplus::FlushIntentionSync);
  GdiFlush();
  return memory_.Pixel(x, y);
}

std::uint32_t HostComposer::BackgroundPixel(int x, int y) const noexcept {
  if (!background_ || x < 0 || y < 0 || x >= background_.width() || y >= background_.height()) {
    return 0;
  }
  GdiFlush();
  return background_.Pixel(x, y);
}

// --- composition --------------------------------------------------------

void HostComposer::Compose(const Rect& rect, bool present) {
  if (core_.suspended != 0 || memory_.graphics() == nullptr) return;
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  if (clip_) {
    gdip::ClipToRegion(graphics, clip_.get());
    gdip::ClipToRect(graphics, ToGp(rect), Gdiplus::CombineModeIntersect);
  } else {
    gdip::ClipToRect(graphics, ToGp(rect));
  }
  const RECT area = ToRECT(rect);
  BitBlt(memory_.dc(), area.left, area.top, area.right - area.left, area.bottom - area.top,
         background_.dc(), area.left, area.top, SRCCOPY);
  ComposeList(core_.firstTop, rect);
  gdip::ResetClip(graphics);
  if (present) Present(rect);
}

void HostComposer::ComposeList(ExControl* first, const Rect& dirty) {
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  for (ExControl* c = first; c != nullptr; c = c->next_) {
    if (c->visible_ != 1 || !Overlaps(c->bounds_, dirty)) continue;
    const auto alpha = static_cast<float>(c->alpha_);
    if (c->disabled_ != 0) {
      const bool dim = DispatchEvent(c, EXM_QUERYDIMMED, 0, 1) == -1;
      DrawAtAlpha(graphics, c->Image(), c->bounds_, dim ? alpha * 0.5f : alpha);
    } else if (!c->TransitionRunning()) {
      DrawAtAlpha(graphics, c->Image(), c->bounds_, alpha);
    } else {
      DrawTransition(c);
    }
    if (c->firstChild_ != nullptr) {
      // Children never draw outside their parent. The clip is saved whole
      // (not as its bounds) so the rounded frame clip survives.
      ClipScope scope(graphics);
      gdip::ClipToRect(graphics, ToGp(c->bounds_), Gdiplus::CombineModeIntersect);
      ComposeList(c->firstChild_, dirty);
    }
  }
}

void HostComposer::DrawTransition(ExControl* c) {
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  const Gdiplus::RectF clip = gdip::VisibleClipBounds(graphics).value_or(Gdiplus::RectF());
  const Rect& b = c->bounds_;
  TransitionInfo info{memory_.dc(), graphics,      ScratchDc(), ScratchGraphics(),
                      c->Image(),   c->Snapshot(), b.x,         b.y,
                      b.width,      b.height,      clip.X,      clip.Y};
  if (DispatchEvent(c, EXM_DRAWTRANSITION, 0, reinterpret_cast<LPARAM>(&info)) >= 1) return;
  const int count = c->transition_.Count();
  const int frame = c->transition_.Frame();
  const int kind = c->transition_.Kind();
  if (kind >= 1 && kind <= 4) {
    const float extent = kind <= 2 ? b.height : b.width;
    const auto offset = static_cast<float>(frame * static_cast<int>(extent / static_cast<float>(count)));
    switch (kind) {
      case 1:  // slide down
        DrawOwnSize(graphics, c->Snapshot(), b.x, b.y + offset);
        DrawOwnSize(graphics, c->Image(), b.x, b.y + offset - b.height);
        break;
      case 2:  // slide up
        DrawOwnSize(graphics, c->Snapshot(), b.x, b.y - offset);
        DrawOwnSize(graphics, c->Image(), b.x, b.y - offset + b.height);
        break;
      case 3:  // slide right
        DrawOwnSize(graphics, c->Snapshot(), b.x + offset, b.y);
        DrawOwnSize(graphics, c->Image(), b.x + offset - b.width, b.y);
        break;
      default:  // slide left
        DrawOwnSize(graphics, c->Snapshot(), b.x - offset, b.y);
        DrawOwnSize(graphics, c->Image(), b.x - offset + b.width, b.y);
        break;
    }
    return;
  }
  // Cross-fade: the old content in place, the new content on a scratch copy
  // of the area, then the copy blended back at the share of frames done.
  HDC scratch = ScratchDc();
  Gdiplus::GpGraphics* scratchGraphics = ScratchGraphics();
  const RECT area = ToRECT(Rect{clip.X, clip.Y, clip.Width, clip.Height});
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (scratch == nullptr || scratchGraphics == nullptr || width <= 0 || height <= 0) return;
  const auto alpha = static_cast<float>(c->alpha_);
  gp::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
  BitBlt(scratch, area.left, area.top, width, height, memory_.dc(), area.left, area.top, SRCCOPY);
  DrawAtAlpha(graphics, c->Snapshot(), b, alpha);
  DrawAtAlpha(scratchGraphics, c->Image(), b, alpha);
  gp::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
  gp::GdipFlush(scratchGraphics, Gdiplus::FlushIntentionSync);
  const int share = count != 0 ? c->alpha_ * frame / count : 0;
  BlendOnto(memory_.dc(), area, scratch, POINT{area.left, area.top},
            static_cast<BYTE>(std::clamp(share, 0, 255)), false);
}

void HostComposer::SnapshotList(ExControl* first, bool quiet) {
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  for (ExControl* c = first; c != nullptr; c = c->next_) {
    if (c->visible_ != 1) continue;
    if (!quiet) DispatchEvent(c, EXM_SNAPSHOT, 0, 0);
    const auto alpha = static_cast<float>(c->alpha_);
    const bool dim = c->disabled_ != 0 && DispatchEvent(c, EXM_QUERYDIMMED, 0, 1) == -1;
    DrawAtAlpha(graphics, c->Image(), c->bounds_, dim ? alpha * 0.5f : alpha);
    if (c->firstChild_ != nullptr) {
      ClipScope scope(graphics);
      gdip::ClipToRect(graphics, ToGp(c->bounds_), Gdiplus::CombineModeIntersect);
      SnapshotList(c->firstChild_, quiet);
    }
  }
}

// --- presentation -------------------------------------------------------

void HostComposer::Present(std::optional<Rect> rect) {
  if (core_.suspended != 0 || !memory_) return;
  gp::GdipFlush(memory_.graphics(), Gdiplus::FlushIntentionSync);
  if (settings_.alpha == -1) {
    const RECT area = rect ? ToRECT(*rect) : RECT{0, 0, core_.width, core_.height};
    BitBlt(windowDc_.get(), area.left, area.top, area.right - area.left, area.bottom - area.top,
           memory_.dc(), area.left, area.top, SRCCOPY);
  } else {
    PushImage(memory_.dc());
  }
}

void HostComposer::PushImage(HDC source) {
  tandrel::PushLayered(core_.window, source, SIZE{core_.width, core_.height});
  ++pushCount_;
}

// --- skin ---------------------------------------------------------------

void HostComposer::ApplySkinRegion() const {
  tandrel::ApplyWindowRegion(core_.window, core_.width, core_.height, 6, 5,
                             settings_.borderStyle != 0, true);
}

void HostComposer::RebuildSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                         std::optional<COLORREF> colour, int presentMode, bool quiet) {
  if (memory_.graphics() == nullptr) return;
  const int w = core_.width;
  const int h = core_.height;
  const auto fw = static_cast<float>(w);
  const auto fh = static_cast<float>(h);
  const Rect inner{5, 5, fw - 10, fh - 10};
  const bool layered = settings_.alpha != -1;
  Gdiplus::GpGraphics* g = memory_.graphics();
  core_.suspended = 1;

  HWND shareWindow = settings_.shareWindow;
  ExHost* share = shareWindow != nullptr && IsWindow(shareWindow) ? ExHost::FromWindow(shareWindow)
                                                                  : nullptr;
  if (share != nullptr && share->Window() != core_.window) {
    ownSkin_.reset();
    skin_ = share->SkinImage();
    backgroundColor_ = share->BackgroundColor();
  } else {
    if (imageBytes) {
      ownSkin_ = ImageFromBytes(*imageBytes);
      skin_ = ownSkin_.get();
      if (skin_) backgroundColor_ = AverageColor(windowDc_.get(), skin_);
    }
    if (colour && *colour != CLR_INVALID) backgroundColor_ = *colour;
  }
  Gdiplus::GpImage* skin = skin_;

  if (presentMode == 1 && layered) {
    if (MakeSurface(fade_, windowDc_.get(), w, h, false)) {
      BitBlt(fade_.dc(), 0, 0, w, h, memory_.dc(), 0, 0, SRCCOPY);
    }
  }

  gdip::ResetClip(g);
  gdip::Clear(g, 0);
  RegionHandle frameClip;
  const int borderStyle = settings_.borderStyle;
  if (borderStyle == 1) {
    if (skin != nullptr) {
      const RECT& n = settings_.nineGrid;
      if (IsRectEmpty(&n)) {
        DrawImageAt(g, skin, Rect{0, 0, fw, fh}, false);
      } else {
        DrawNineSlice(g, skin, Rect{0, 0, fw, fh},
                      Rect{static_cast<float>(n.left), static_cast<float>(n.top),
                           static_cast<float>(n.right - n.left),
                           static_cast<float>(n.bottom - n.top)});
      }
    }
  } else {
    frameClip = RoundRectGpRegion(w, h, 6, 4, borderStyle != 0);
    if (frameClip) gdip::ClipToRegion(g, frameClip.get());
    if (skin != nullptr) {
      gdip::Clear(g, ArgbFromRgb(backgroundColor_, 255));
      const auto iw = static_cast<float>(ImageWidth(skin));
      const auto ih = static_cast<float>(ImageHeight(skin));
      if (settings_.imageMode == 1) {
        gdip::DrawImage(g, skin, ToGp(inner));
      } else if (settings_.imageMode == 2) {
        Rect placed{0, 0, fw, fh};
        DrawImageAt(g, skin, placed, true);
        if (settings_.frameEdge != 0) {
          // The image's own rectangle, centred as DrawImageAt places it, grown left and up.
          Rect edges{std::round((fw - iw) / 2) - 1, std::round((fh - ih) / 2) - 1, iw + 1, ih + 1};
          EdgeFade(g, edges, backgroundColor_, std::nullopt, true, true, true, true);
        }
      } else {
        DrawImageAt(g, skin, Rect{5, 5, iw, ih}, false);
        if (settings_.frameEdge != 0) {
          Rect edges{0, 0, iw, ih};
          EdgeFade(g, edges, backgroundColor_, std::nullopt, false, false, true, true);
        }
      }
      if (layered) RedrawAtAlpha(static_cast<float>(settings_.alpha));
    } else {
      gdip::Clear(g, ArgbFromRgb(backgroundColor_, layered ? settings_.alpha : 255));
    }
  }

  if (backgroundPainter_) backgroundPainter_(core_.window, g, w, h);

  if (borderStyle != 1) {
    const Rect outer{6, 6, fw - 12, fh - 12};
    const Rect inside{7, 7, fw - 14, fh - 14};
    const Argb grey = ArgbFromRgb(0x606060, 204);
    const Argb white = ArgbFromRgb(0xFFFFFF, 102);
    if (borderStyle == 0) {
      for (const auto& [rect, colour] : {std::pair{outer, grey}, std::pair{inside, white}}) {
        PenHandle pen = MakePen(colour);
        gdip::DrawRectangle(g, pen.get(),
                            Gdiplus::RectF(rect.x, rect.y, rect.width - 1, rect.height - 1));
      }
    } else {
      DrawRoundedOutline(g, outer, 7, grey);
      DrawRoundedOutline(g, inside, 6, white);
    }
    gdip::ResetClip(g);
    frameClip.reset();
    if (!layered) {
      ApplySkinRegion();
    } else if ((core_.style & kStyleShadow) != 0) {
      static constexpr int kAlphas[] = {45, 25, 10, 5};
      static constexpr float kRound[] = {10, 12, 15, 18};
      static constexpr float kSquare[] = {1, 4, 7, 11};
      for (int i = 0; i < 4; ++i) {
        const auto grow = static_cast<float>(i);
        const Rect ring{inner.x - grow, inner.y - grow, inner.width + 2 * grow,
                        inner.height + 2 * grow};
        DrawRoundedOutline(g, ring, borderStyle == 0 ? kSquare[i] : kRound[i],
                           ArgbFromRgb(shadowColor_, kAlphas[i]));
      }
    }
  }

  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  BitBlt(background_.dc(), 0, 0, w, h, memory_.dc(), 0, 0, SRCCOPY);

  clip_.reset();
  if (borderStyle != 1) {
    clip_ = RoundRectGpRegion(w, h, 7, 3, borderStyle != 0);
    if (clip_) gdip::ClipToRegion(g, clip_.get());
  }
  queue_.Init(core_.window, this, g);
  caption_.Layout();
  SnapshotList(core_.firstTop, quiet);
  gdip::ResetClip(g);
  SetSuspended(false);

  if (settings_.blur != 0 && layered) ApplyBlur(false);

  if (presentMode == 0) {
    Present();
  } else if (presentMode == 1) {
    core_.suspended = 1;
    fadeAlpha_ = 0;
    fadeTimer_ = WindowTimer(core_.window, reinterpret_cast<UINT_PTR>(ExHost::FromWindow(core_.window)),
                             50, &CrossFadeTick);
  }
}

void HostComposer::RedrawAtAlpha(float alpha) {
  // A copy of what is drawn so far, put back at the window's alpha.
  Gdiplus::GpGraphics* g = memory_.graphics();
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  BitmapHandle view = ViewOf(memory_);
  if (!view) return;
  BitmapHandle copy = gdip::CloneArea(view.get(), 0, 0, static_cast<float>(memory_.width()),
                                      static_cast<float>(memory_.height()), PixelFormat32bppPARGB);
  view.reset();
  if (!copy) return;
  gdip::Clear(g, 0);
  DrawAtAlpha(g, copy.get(),
              Rect{0, 0, static_cast<float>(memory_.width()), static_cast<float>(memory_.height())},
              alpha);
}

// --- DWM blur -----------------------------------------------------------

void HostComposer::ApplyBlurRect(int left, int top, int right, int bottom, int corner) {
  if (ToolkitWindowsMajorVersion() != 6 || settings_.borderStyle == 1 || settings_.alpha == -1) {
    return;
  }
  // BlurBehind checks that composition is on; the region stays ours.
  GdiRegion region(CreateRoundRectRgn(left, top, right, bottom, corner, corner));
  BlurBehind(core_.window, region.get());
}

void HostComposer::ApplyBlur(bool emptyRegion) {
  if (emptyRegion) {
    ApplyBlurRect(0, 0, 0, 0, 0);
  } else {
    ApplyBlurRect(6, 6, core_.width - 5, core_.height - 5, 6);
  }
}

// --- skin cross-fade ----------------------------------------------------

void CALLBACK HostComposer::CrossFadeTick(HWND window, UINT /*message*/, UINT_PTR id,
                                          DWORD /*time*/) {
  ExHost* host = ExHost::FromWindow(window);
  if (host == nullptr || reinterpret_cast<UINT_PTR>(host) != id) {
    WindowTimer::StopUnowned(window, id);  // the host went away while the fade ran
    return;
  }
  host->composer_.CrossFadeStep();
}

void HostComposer::CrossFadeStep() {
  const bool layered = settings_.alpha != -1;
  HDC target = windowDc_.get();
  if (layered) {
    target = fade_.dc();
    if (target != nullptr) PushImage(target);
  }
  fadeAlpha_ = std::min(fadeAlpha_ + 51, 255);
  if (target != nullptr) {
    BlendOnto(target, RECT{0, 0, core_.width, core_.height}, memory_.dc(), POINT{0, 0},
              static_cast<BYTE>(fadeAlpha_), false);
  }
  if (fadeAlpha_ >= 255) {
    fadeTimer_.reset();
    fade_.Release();
    core_.suspended = 0;
    if (layered) PushImage(memory_.dc());
    SetSuspended(false);
  }
}

}  // namespace tandrel

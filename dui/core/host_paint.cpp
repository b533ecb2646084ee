// Host painting: the window-sized images, composition of dirty rectangles,
// presentation, and the rebuilding of the skin.
#include <algorithm>
#include <cmath>

#include "dui/core/host.h"
#include "dui/core/host_surfaces.h"
#include "dui/core/scratch_surface.h"

namespace tandrel {

namespace gp = Gdiplus::DllExports;

namespace {

constexpr float kTolerance = 1e-7f;

bool Overlaps(const Gdiplus::RectF& a, const Gdiplus::RectF& b) noexcept {
  return a.X < b.X + b.Width - kTolerance && b.X < a.X + a.Width - kTolerance &&
         a.Y < b.Y + b.Height - kTolerance && b.Y < a.Y + a.Height - kTolerance;
}

RECT ToRect(const Gdiplus::RectF& r) noexcept {
  return RECT{static_cast<LONG>(r.X), static_cast<LONG>(r.Y), static_cast<LONG>(r.X + r.Width),
              static_cast<LONG>(r.Y + r.Height)};
}

// The whole image into the bounds; any alpha but 255 through a colour matrix.
void DrawAtAlpha(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image,
                 const Gdiplus::RectF& bounds, float alpha) {
  if (image == nullptr) return;
  if (alpha == 255.0f) {
    gp::GdipDrawImageRect(graphics, image, bounds.X, bounds.Y, bounds.Width, bounds.Height);
    return;
  }
  UINT width = 0;
  UINT height = 0;
  gp::GdipGetImageWidth(image, &width);
  gp::GdipGetImageHeight(image, &height);
  ImageAttributesHandle attributes = MakeAlphaAttributes(alpha);
  gp::GdipDrawImageRectRect(graphics, image, bounds.X, bounds.Y, bounds.Width, bounds.Height, 0,
                            0, static_cast<Gdiplus::REAL>(width),
                            static_cast<Gdiplus::REAL>(height), Gdiplus::UnitPixel,
                            attributes.get(), nullptr, nullptr);
}

// Draws the image at its own size with its top-left corner at (x, y).
void DrawOwnSize(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y) {
  if (image == nullptr) return;
  UINT width = 0;
  UINT height = 0;
  gp::GdipGetImageWidth(image, &width);
  gp::GdipGetImageHeight(image, &height);
  gp::GdipDrawImageRect(graphics, image, x, y, static_cast<Gdiplus::REAL>(width),
                        static_cast<Gdiplus::REAL>(height));
}

// Saves the graphics' clip and puts it back when it goes.
class ClipScope {
 public:
  explicit ClipScope(Gdiplus::GpGraphics* graphics) : graphics_(graphics) {
    gp::GdipCreateRegion(&saved_);
    if (saved_ != nullptr) gp::GdipGetClip(graphics_, saved_);
  }
  ~ClipScope() {
    if (saved_ == nullptr) return;
    gp::GdipSetClipRegion(graphics_, saved_, Gdiplus::CombineModeReplace);
    gp::GdipDeleteRegion(saved_);
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Gdiplus::GpGraphics* graphics_;
  Gdiplus::GpRegion* saved_ = nullptr;
};

}  // namespace

// --- surfaces -----------------------------------------------------------

bool ExHost::MakeSurfaces() {
  if (!surfaces_) surfaces_ = std::make_unique<Surfaces>();
  surfaces_->memory = MakeHostSurface(windowDc_, width_, height_, true);
  surfaces_->background = MakeHostSurface(windowDc_, width_, height_, false);
  GrowScratchSurface(width_, height_);
  return surfaces_->memory.dc != nullptr;
}

void ExHost::ReleaseSurfaces() noexcept {
  if (!surfaces_) return;
  surfaces_->clip.reset();
  if (!surfaces_->skinShared) surfaces_->skin.reset();
  surfaces_->skin.release();
  surfaces_->fade = HostSurface{};
  surfaces_->memory = HostSurface{};
  surfaces_->background = HostSurface{};
}

HDC ExHost::WindowDc() const noexcept { return windowDc_; }
HDC ExHost::MemoryDc() const noexcept { return surfaces_ ? surfaces_->memory.dc : nullptr; }
HDC ExHost::BackgroundDc() const noexcept {
  return surfaces_ ? surfaces_->background.dc : nullptr;
}
Gdiplus::GpGraphics* ExHost::Graphics() const noexcept {
  return surfaces_ ? surfaces_->memory.graphics : nullptr;
}
Gdiplus::GpImage* ExHost::SkinImage() const noexcept {
  return surfaces_ ? surfaces_->skin.get() : nullptr;
}

std::uint32_t ExHost::ComposedPixel(int x, int y) const noexcept {
  return surfaces_ ? surfaces_->memory.Pixel(x, y) : 0;
}
std::uint32_t ExHost::BackgroundPixel(int x, int y) const noexcept {
  return surfaces_ ? surfaces_->background.Pixel(x, y) : 0;
}

// --- composition --------------------------------------------------------

void ExHost::Compose(const Gdiplus::RectF& rect, bool present) {
  if (suspended_ != 0 || !surfaces_ || surfaces_->memory.graphics == nullptr) return;
  Gdiplus::GpGraphics* graphics = surfaces_->memory.graphics;
  if (surfaces_->clip) {
    gp::GdipSetClipRegion(graphics, surfaces_->clip.get(), Gdiplus::CombineModeReplace);
    gp::GdipSetClipRect(graphics, rect.X, rect.Y, rect.Width, rect.Height,
                        Gdiplus::CombineModeIntersect);
  } else {
    gp::GdipSetClipRect(graphics, rect.X, rect.Y, rect.Width, rect.Height,
                        Gdiplus::CombineModeReplace);
  }
  const RECT area = ToRect(rect);
  BitBlt(surfaces_->memory.dc, area.left, area.top, area.right - area.left,
         area.bottom - area.top, surfaces_->background.dc, area.left, area.top, SRCCOPY);
  ComposeList(firstTop_, rect);
  gp::GdipResetClip(graphics);
  if (present) Present(rect);
}

void ExHost::ComposeList(ExControl* first, const Gdiplus::RectF& dirty) {
  Gdiplus::GpGraphics* graphics = surfaces_->memory.graphics;
  for (ExControl* c = first; c != nullptr; c = c->next_) {
    if (c->visible_ != 1 || !Overlaps(c->bounds_, dirty)) continue;
    const auto alpha = static_cast<float>(c->alpha_);
    if (c->disabled_ != 0) {
      const bool dim = DispatchEvent(c, EXM_QUERYDIMMED, 0, 1) == -1;
      DrawAtAlpha(graphics, c->image_, c->bounds_, dim ? alpha * 0.5f : alpha);
    } else if (!c->TransitionRunning()) {
      DrawAtAlpha(graphics, c->image_, c->bounds_, alpha);
    } else {
      DrawTransition(c);
    }
    if (c->firstChild_ != nullptr) {
      // Children never draw outside their parent. The clip is saved whole
      // (not as its bounds) so a rounded frame clip survives.
      ClipScope scope(graphics);
      gp::GdipSetClipRect(graphics, c->bounds_.X, c->bounds_.Y, c->bounds_.Width,
                          c->bounds_.Height, Gdiplus::CombineModeIntersect);
      ComposeList(c->firstChild_, dirty);
    }
  }
}

void ExHost::DrawTransition(ExControl* c) {
  Gdiplus::GpGraphics* graphics = surfaces_->memory.graphics;
  Gdiplus::RectF clip;
  gp::GdipGetVisibleClipBounds(graphics, &clip);
  const Gdiplus::RectF& b = c->bounds_;
  TransitionInfo info{surfaces_->memory.dc, graphics, ScratchDc(), ScratchGraphics(),
                      c->image_,            c->snapshot_, b.X, b.Y, b.Width, b.Height,
                      clip.X,               clip.Y};
  if (DispatchEvent(c, EXM_DRAWTRANSITION, 0, reinterpret_cast<LPARAM>(&info)) >= 1) return;
  const int count = c->frameCount_;
  const int frame = c->currentFrame_;
  const int kind = c->transitionKind_;
  if (kind >= 1 && kind <= 4) {
    const float extent = kind <= 2 ? b.Height : b.Width;
    const float offset = static_cast<float>(frame * static_cast<int>(extent / count));
    switch (kind) {
      case 1:
        DrawOwnSize(graphics, c->snapshot_, b.X, b.Y + offset);
        DrawOwnSize(graphics, c->image_, b.X, b.Y + offset - b.Height);
        break;
      case 2:
        DrawOwnSize(graphics, c->snapshot_, b.X, b.Y - offset);
        DrawOwnSize(graphics, c->image_, b.X, b.Y - offset + b.Height);
        break;
      case 3:
        DrawOwnSize(graphics, c->snapshot_, b.X + offset, b.Y);
        DrawOwnSize(graphics, c->image_, b.X + offset - b.Width, b.Y);
        break;
      default:
        DrawOwnSize(graphics, c->snapshot_, b.X - offset, b.Y);
        DrawOwnSize(graphics, c->image_, b.X - offset + b.Width, b.Y);
        break;
    }
    return;
  }
  // Cross-fade: old content in place, new content on the scratch copy, then
  // the copy blended back at the share of frames done.
  HDC scratch = ScratchDc();
  Gdiplus::GpGraphics* scratchGraphics = ScratchGraphics();
  const RECT area = ToRect(clip);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (scratch == nullptr || scratchGraphics == nullptr || width <= 0 || height <= 0) return;
  const auto alpha = static_cast<float>(c->alpha_);
  gp::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
  BitBlt(scratch, area.left, area.top, width, height, surfaces_->memory.dc, area.left, area.top,
         SRCCOPY);
  DrawAtAlpha(graphics, c->snapshot_, b, alpha);
  DrawAtAlpha(scratchGraphics, c->image_, b, alpha);
  gp::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
  gp::GdipFlush(scratchGraphics, Gdiplus::FlushIntentionSync);
  const int share = count != 0 ? c->alpha_ * frame / count : 0;
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(std::clamp(share, 0, 255)), 0};
  GdiAlphaBlend(surfaces_->memory.dc, area.left, area.top, width, height, scratch, area.left,
                area.top, width, height, blend);
}

void ExHost::SnapshotList(ExControl* first, bool quiet) {
  Gdiplus::GpGraphics* graphics = surfaces_->memory.graphics;
  for (ExControl* c = first; c != nullptr; c = c->next_) {
    if (c->visible_ != 1) continue;
    if (!quiet) DispatchEvent(c, EXM_SNAPSHOT, 0, 0);
    const auto alpha = static_cast<float>(c->alpha_);
    const bool dim = c->disabled_ != 0 && DispatchEvent(c, EXM_QUERYDIMMED, 0, 1) == -1;
    DrawAtAlpha(graphics, c->image_, c->bounds_, dim ? alpha * 0.5f : alpha);
    if (c->firstChild_ != nullptr) {
      ClipScope scope(graphics);
      gp::GdipSetClipRect(graphics, c->bounds_.X, c->bounds_.Y, c->bounds_.Width,
                          c->bounds_.Height, Gdiplus::CombineModeIntersect);
      SnapshotList(c->firstChild_, quiet);
    }
  }
}

// --- presentation -------------------------------------------------------

void ExHost::Present(std::optional<Gdiplus::RectF> rect) {
  if (suspended_ != 0 || !surfaces_ || surfaces_->memory.dc == nullptr) return;
  if (alpha_ == -1) {
    const RECT area = rect ? ToRect(*rect) : RECT{0, 0, width_, height_};
    BitBlt(windowDc_, area.left, area.top, area.right - area.left, area.bottom - area.top,
           surfaces_->memory.dc, area.left, area.top, SRCCOPY);
  } else {
    PushLayered(surfaces_->memory.dc);
  }
}

void ExHost::PushLayered(HDC source) {
  SIZE size{width_, height_};
  POINT origin{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(window_, nullptr, nullptr, &size, source, &origin, 0, &blend, ULW_ALPHA);
  ++pushCount_;
}

}  // namespace tandrel

// --- skin ---------------------------------------------------------------

namespace tandrel {

namespace {

RegionHandle RegionFromHrgn(HRGN region) {
  Gdiplus::GpRegion* result = nullptr;
  if (region != nullptr) {
    gp::GdipCreateRegionHrgn(region, &result);
    DeleteObject(region);
  }
  return RegionHandle(result);
}

}  // namespace

void ExHost::ApplyWindowRegion(HWND window, int width, int height) const {
  const int c = IsZoomed(window) ? 5 : 6;
  const int e = borderStyle_ == 0 ? 0 : 5;
  // The window owns the region from here on; it must not be deleted.
  SetWindowRgn(window, CreateRoundRectRgn(c, c, width - c + 1, height - c + 1, e, e), TRUE);
}

void ExHost::RebuildSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                         std::optional<COLORREF> colour, int presentMode, bool quiet) {
  if (!surfaces_ || surfaces_->memory.graphics == nullptr) return;
  const int w = width_;
  const int h = height_;
  const Gdiplus::RectF inner(5, 5, static_cast<float>(w - 10), static_cast<float>(h - 10));
  const bool layered = alpha_ != -1;
  Gdiplus::GpGraphics* g = surfaces_->memory.graphics;
  suspended_ = 1;

  ExHost* share = shareWindow_ != nullptr && IsWindow(shareWindow_) ? FromWindow(shareWindow_)
                                                                     : nullptr;
  if (share != nullptr && share != this && share->surfaces_) {
    if (!surfaces_->skinShared) surfaces_->skin.reset();
    surfaces_->skin.release();
    surfaces_->skin.reset(share->surfaces_->skin.get());
    surfaces_->skinShared = true;
    backgroundColor_ = share->backgroundColor_;
  } else {
    if (imageBytes) {
      if (!surfaces_->skinShared) surfaces_->skin.reset();
      surfaces_->skin.release();
      surfaces_->skinShared = false;
      surfaces_->skin = LoadSkinImage(*imageBytes);
      if (surfaces_->skin) backgroundColor_ = SkinAverageColor(surfaces_->skin.get());
    }
    if (colour && *colour != CLR_INVALID) backgroundColor_ = *colour;
  }
  Gdiplus::GpImage* skin = surfaces_->skin.get();

  if (presentMode == 1 && layered) {
    surfaces_->fade = MakeHostSurface(windowDc_, w, h, false);
    if (surfaces_->fade.dc != nullptr) {
      BitBlt(surfaces_->fade.dc, 0, 0, w, h, surfaces_->memory.dc, 0, 0, SRCCOPY);
    }
  }

  gp::GdipResetClip(g);
  gp::GdipGraphicsClear(g, 0);
  RegionHandle frameClip;
  if (borderStyle_ == 1) {
    if (skin != nullptr) {
      const RECT& n = nineGrid_;
      if (n.left == 0 && n.top == 0 && n.right == 0 && n.bottom == 0) {
        DrawSkinAt(g, skin, 0, 0);
      } else {
        DrawSkinNineSlice(g, skin, Gdiplus::RectF(0, 0, static_cast<float>(w), static_cast<float>(h)),
                          Gdiplus::RectF(static_cast<float>(n.left), static_cast<float>(n.top),
                                         static_cast<float>(n.right - n.left),
                                         static_cast<float>(n.bottom - n.top)));
      }
    }
  } else {
    const int e = borderStyle_ == 0 ? 0 : 4;
    frameClip = RegionFromHrgn(CreateRoundRectRgn(6, 6, w - 5, h - 5, e, e));
    if (frameClip) gp::GdipSetClipRegion(g, frameClip.get(), Gdiplus::CombineModeReplace);
    if (skin != nullptr) {
      gp::GdipGraphicsClear(g, SkinArgb(backgroundColor_, 255));
      UINT iw = 0;
      UINT ih = 0;
      gp::GdipGetImageWidth(skin, &iw);
      gp::GdipGetImageHeight(skin, &ih);
      const auto fw = static_cast<float>(iw);
      const auto fh = static_cast<float>(ih);
      if (imageMode_ == 1) {
        gp::GdipDrawImageRect(g, skin, inner.X, inner.Y, inner.Width, inner.Height);
      } else if (imageMode_ == 2) {
        const float x = std::round((static_cast<float>(w) - fw) / 2);
        const float y = std::round((static_cast<float>(h) - fh) / 2);
        DrawSkinAt(g, skin, x, y);
        if (frameEdge_ != 0) {
          SkinEdgeFade(g, Gdiplus::RectF(x - 1, y - 1, fw + 1, fh + 1), backgroundColor_, true,
                       true, true, true);
        }
      } else {
        DrawSkinAt(g, skin, 5, 5);
        if (frameEdge_ != 0) {
          SkinEdgeFade(g, Gdiplus::RectF(0, 0, fw, fh), backgroundColor_, false, false, true,
                       true);
        }
      }
      if (layered) RedrawAtAlpha(static_cast<float>(alpha_));
    } else {
      gp::GdipGraphicsClear(g, SkinArgb(backgroundColor_, layered ? alpha_ : 255));
    }
  }

  if (backgroundPainter_) backgroundPainter_(window_, g, w, h);

  if (borderStyle_ != 1) {
    const Gdiplus::RectF outer(6, 6, static_cast<float>(w - 12), static_cast<float>(h - 12));
    const Gdiplus::RectF inside(7, 7, static_cast<float>(w - 14), static_cast<float>(h - 14));
    const Gdiplus::ARGB grey = SkinArgb(0x606060, 204);
    const Gdiplus::ARGB white = SkinArgb(0xFFFFFF, 102);
    if (borderStyle_ == 0) {
      SkinRectangle(g, outer, grey);
      SkinRectangle(g, inside, white);
    } else {
      SkinRoundedOutline(g, outer, 7, grey);
      SkinRoundedOutline(g, inside, 6, white);
    }
    gp::GdipResetClip(g);
    frameClip.reset();
    if (!layered) {
      ApplyWindowRegion(window_, w, h);
    } else if ((style_ & kStyleShadow) != 0) {
      static constexpr int kAlphas[] = {45, 25, 10, 5};
      static constexpr float kRound[] = {10, 12, 15, 18};
      static constexpr float kSquare[] = {1, 4, 7, 11};
      for (int i = 0; i < 4; ++i) {
        const auto grow = static_cast<float>(i);
        const Gdiplus::RectF ring(inner.X - grow, inner.Y - grow, inner.Width + 2 * grow,
                                  inner.Height + 2 * grow);
        SkinRoundedOutline(g, ring, borderStyle_ == 0 ? kSquare[i] : kRound[i],
                           SkinArgb(shadowColor_, kAlphas[i]));
      }
    }
  }

  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  BitBlt(surfaces_->background.dc, 0, 0, w, h, surfaces_->memory.dc, 0, 0, SRCCOPY);

  surfaces_->clip.reset();
  if (borderStyle_ != 1) {
    const int e = borderStyle_ == 0 ? 0 : 3;
    surfaces_->clip = RegionFromHrgn(CreateRoundRectRgn(7, 7, w - 6, h - 6, e, e));
    if (surfaces_->clip) {
      gp::GdipSetClipRegion(g, surfaces_->clip.get(), Gdiplus::CombineModeReplace);
    }
  }
  queue_.Init(window_, this, g);
  LayoutCaption();
  SnapshotList(firstTop_, quiet);
  gp::GdipResetClip(g);
  SetSuspended(false);

  if (blur_ != 0 && layered) ApplyBlurRect(6, 6, w - 5, h - 5, 6);

  if (presentMode == 0) {
    Present();
  } else if (presentMode == 1) {
    suspended_ = 1;
    fadeAlpha_ = 0;
    SetTimer(window_, reinterpret_cast<UINT_PTR>(this), 50, &FadeTick);
  }
}

void ExHost::RedrawAtAlpha(float alpha) {
  // A copy of what is drawn so far, put back at the window's alpha.
  HostSurface& memory = surfaces_->memory;
  Gdiplus::GpGraphics* g = memory.graphics;
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  GdiFlush();
  Gdiplus::GpBitmap* copy = nullptr;
  const INT stride = memory.width * 4;
  auto* lastRow = reinterpret_cast<BYTE*>(memory.bits) +
                  static_cast<std::size_t>(memory.height - 1) * static_cast<std::size_t>(stride);
  Gdiplus::GpBitmap* view = nullptr;
  if (gp::GdipCreateBitmapFromScan0(memory.width, memory.height, -stride,
                                    PixelFormat32bppPARGB, lastRow, &view) != Gdiplus::Ok) {
    return;
  }
  gp::GdipCloneBitmapAreaI(0, 0, memory.width, memory.height, PixelFormat32bppPARGB, view, &copy);
  gp::GdipDisposeImage(view);
  if (copy == nullptr) return;
  ImageHandle owned(copy);
  Gdiplus::GpRegion* clip = nullptr;
  gp::GdipCreateRegion(&clip);
  RegionHandle savedClip(clip);
  if (clip != nullptr) gp::GdipGetClip(g, clip);
  gp::GdipResetClip(g);
  gp::GdipGraphicsClear(g, 0);
  if (clip != nullptr) gp::GdipSetClipRegion(g, clip, Gdiplus::CombineModeReplace);
  DrawAtAlpha(g, copy, Gdiplus::RectF(0, 0, static_cast<float>(memory.width),
                                      static_cast<float>(memory.height)),
              alpha);
}

}  // namespace tandrel

// Host painting: the window-sized images, composition of dirty rectangles,
// presentation, and the rebuilding of the skin.
#include <algorithm>
#include <cmath>

#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/scratch_surface.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

// Rectangles must share more than this much extent to count as overlapping, so a control that only
// touches the dirty rectangle along an edge is not redrawn.
constexpr float kTolerance = 1e-7f;

// A strict interval test on both axes. For example, a at x 0 with width 10 and b at x 10: 10 < 0 +
// 10 - 1e-7 fails, so the two do not overlap.
bool Overlaps(const Rect& a, const Rect& b) noexcept {
  return a.x < b.x + b.width - kTolerance && b.x < a.x + a.width - kTolerance &&
         a.y < b.y + b.height - kTolerance && b.y < a.y + a.height - kTolerance;
}

Gdiplus::RectF ToGp(const Rect& r) noexcept { return ToRectF(r); }

// The whole image into the bounds; any alpha but 255 through a colour matrix.
void DrawAtAlpha(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const Rect& bounds,
                 float alpha) {
  // A null image draws nothing.
  if (image == nullptr) return;
  // Exactly 255 takes the plain draw with no image attributes. Any other value is passed on as a
  // fraction, so 128 draws at about 0.502.
  if (alpha == 255.0f) {
    gdip::DrawImage(graphics, image, ToGp(bounds));
    return;
  }
  // The source rectangle is the whole image in its own pixels, so all of it is scaled into the
  // bounds.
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
  // Copies the current clip into a new region. If the region can't be made, saved_ stays empty and
  // the destructor restores nothing.
  explicit ClipScope(Gdiplus::GpGraphics* graphics) : graphics_(graphics) {
    gp::GdipCreateRegion(saved_.put());
    if (saved_) gp::GdipGetClip(graphics_, saved_.get());
  }
  // Puts the saved region back, which undoes every clip intersection made inside the scope.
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
  // An empty surface gives an empty handle.
  if (!surface) return {};
  // Pending GDI drawing has to reach the pixels before GDI+ reads them.
  GdiFlush();
  Gdiplus::GpBitmap* view = nullptr;
  // The stride is the byte distance from row 0 to row 1, so it is positive for rows stored top
  // first.
  const int stride = static_cast<int>(reinterpret_cast<BYTE*>(surface.Row(1)) -
                                      reinterpret_cast<BYTE*>(surface.Row(0)));
  // With a non-null scan0 the GDI+ bitmap reads the surface's own buffer, so the view has to go
  // before that buffer is cleared or released.
  gp::GdipCreateBitmapFromScan0(surface.width(), surface.height(), stride, PixelFormat32bppPARGB,
                                reinterpret_cast<BYTE*>(surface.Row(0)), &view);
  return BitmapHandle(view);
}

}  // namespace

// --- surfaces -----------------------------------------------------------

bool ExHost::MakeSurfaces() {
  // Both images are sized to the window. Only memory_ decides the result, so a failed background
  // or scratch surface is not reported.
  MakeSurface(memory_, windowDc_.get(), width_, height_, true);
  MakeSurface(background_, windowDc_.get(), width_, height_, false);
  GrowScratchSurface(width_, height_);
  return static_cast<bool>(memory_);
}

void ExHost::ReleaseSurfaces() noexcept {
  // The clip region is dropped before the surfaces it was used on.
  clip_.reset();
  skin_.reset();  // a borrowed (shared) skin is left to its owner
  fade_.Release();
  memory_.Release();
  background_.Release();
}

HDC ExHost::WindowDc() const noexcept { return windowDc_.get(); }
HDC ExHost::MemoryDc() const noexcept { return memory_.dc(); }
HDC ExHost::BackgroundDc() const noexcept { return background_.dc(); }
Gdiplus::GpGraphics* ExHost::Graphics() const noexcept { return memory_.graphics(); }
Gdiplus::GpImage* ExHost::SkinImage() const noexcept { return skin_.get(); }

std::uint32_t ExHost::ComposedPixel(int x, int y) const noexcept {
  // Outside the image, or with no image, the result is 0, which is the same as a transparent black
  // pixel.
  if (!memory_ || x < 0 || y < 0 || x >= memory_.width() || y >= memory_.height()) return 0;
  // GDI+ drawing is flushed first and GDI second, so both kinds of queued drawing are in memory_
  // before the pixel is read.
  gp::GdipFlush(memory_.graphics(), Gdiplus::FlushIntentionSync);
  GdiFlush();
  return memory_.Pixel(x, y);
}

std::uint32_t ExHost::BackgroundPixel(int x, int y) const noexcept {
  if (!background_ || x < 0 || y < 0 || x >= background_.width() || y >= background_.height()) {
    return 0;
  }
  // Only a GDI flush happens here. The background is filled by BitBlt in the skin rebuild.
  GdiFlush();
  return background_.Pixel(x, y);
}

// --- composition --------------------------------------------------------

void ExHost::Compose(const Rect& rect, bool present) {
  // While suspended, or with no graphics, nothing is composed and the rectangle is not kept for
  // later.
  if (suspended_ != 0 || memory_.graphics() == nullptr) return;
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  // The frame region is set first and then intersected with the dirty rectangle, so controls stay
  // inside the rounded frame.
  if (clip_) {
    gdip::ClipToRegion(graphics, clip_.get());
    gdip::ClipToRect(graphics, ToGp(rect), Gdiplus::CombineModeIntersect);
  } else {
    gdip::ClipToRect(graphics, ToGp(rect));
  }
  const RECT area = ToRECT(rect);
  // The background under the dirty rectangle is restored first, which wipes the old control images
  // there. The controls are then drawn over it.
  BitBlt(memory_.dc(), area.left, area.top, area.right - area.left, area.bottom - area.top,
         background_.dc(), area.left, area.top, SRCCOPY);
  ComposeList(firstTop_, rect);
  // The clip is reset so that drawing after Compose is not confined to this rectangle.
  gdip::ResetClip(graphics);
  // Only the dirty rectangle is presented.
  if (present) Present(rect);
}

void ExHost::ComposeList(ExControl* first, const Rect& dirty) {
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  // Siblings are drawn in next_ order, so a later sibling covers an earlier one.
  for (ExControl* c = first; c != nullptr; c = c->next_) {
    // visible_ must be exactly 1. A control outside the dirty rectangle is skipped along with its
    // children, and those children would be clipped to its bounds anyway.
    if (c->visible_ != 1 || !Overlaps(c->bounds_, dirty)) continue;
    const auto alpha = static_cast<float>(c->alpha_);
    if (c->disabled_ != 0) {
      // Disabled controls are asked with EXM_QUERYDIMMED, and an answer of -1 halves their alpha:
      // 200 becomes 100. Disabled controls never draw a transition.
      const bool dim = DispatchEvent(c, EXM_QUERYDIMMED, 0, 1) == -1;
      DrawAtAlpha(graphics, c->Image(), c->bounds_, dim ? alpha * 0.5f : alpha);
    } else if (!c->TransitionRunning()) {
      DrawAtAlpha(graphics, c->Image(), c->bounds_, alpha);
    } else {
      DrawTransition(c);
    }
    // Children are drawn after their parent, so they appear on top of it.
    if (c->firstChild_ != nullptr) {
      // Children never draw outside their parent. The clip is saved whole
      // (not as its bounds) so the rounded frame clip survives.
      ClipScope scope(graphics);
      // The clip is intersected, not replaced, so the frame clip and every ancestor's bounds still
      // apply.
      gdip::ClipToRect(graphics, ToGp(c->bounds_), Gdiplus::CombineModeIntersect);
      ComposeList(c->firstChild_, dirty);
    }
  }
}

void ExHost::DrawTransition(ExControl* c) {
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  // The visible clip bounds are the dirty rectangle cut by the frame and parent clips. If they
  // can't be read, an empty rectangle is used.
  const Gdiplus::RectF clip = gdip::VisibleClipBounds(graphics).value_or(Gdiplus::RectF());
  const Rect& b = c->bounds_;
  TransitionInfo info{memory_.dc(), graphics,      ScratchDc(), ScratchGraphics(),
                      c->Image(),   c->Snapshot(), b.x,         b.y,
                      b.width,      b.height,      clip.X,      clip.Y};
  // A handler answering 1 or more has drawn the transition itself.
  if (DispatchEvent(c, EXM_DRAWTRANSITION, 0, reinterpret_cast<LPARAM>(&info)) >= 1) return;
  const int count = c->frameCount_;
  const int frame = c->currentFrame_;
  const int kind = c->transitionKind_;
  // Kinds 1 to 4 are slides. Any other kind falls through to the cross-fade.
  if (kind >= 1 && kind <= 4) {
    // Vertical slides travel the height and horizontal slides the width.
    const float extent = kind <= 2 ? b.height : b.width;
    // The step per frame is truncated. For height 100 and count 3 the step is 33, so frame 2 gives
    // offset 66 and frame 3 gives 99.
    const auto offset = static_cast<float>(frame * static_cast<int>(extent / static_cast<float>(count)));
    switch (kind) {
      case 1:  // slide down
        // The new image trails the snapshot by exactly one height. At offset 66 the snapshot is at
        // y+66 and the image at y-34.
        DrawOwnSize(graphics, c->Snapshot(), b.x, b.y + offset);
        DrawOwnSize(graphics, c->Image(), b.x, b.y + offset - b.height);
        break;
      case 2:  // slide up
        DrawOwnSize(graphics, c->Snapshot(), b.x, b.y - offset);
        DrawOwnSize(graphics, c->Image(), b.x, b.y - offset + b.height);
        break;
      case 3:  // slide right
        // The same pairing as the vertical slides, along x.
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
  // The blended area is the visible clip, not the control's whole bounds.
  const RECT area = ToRECT(Rect{clip.X, clip.Y, clip.Width, clip.Height});
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // Without a scratch surface, or with an empty visible area, nothing is drawn for the control.
  if (scratch == nullptr || scratchGraphics == nullptr || width <= 0 || height <= 0) return;
  const auto alpha = static_cast<float>(c->alpha_);
  // GDI+ drawing has to be flushed before BitBlt, so the scratch copy holds the background and the
  // siblings already drawn.
  gp::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
  // The scratch surface is addressed with window coordinates, so the copy sits at the same place
  // and both images start from the same backdrop.
  BitBlt(scratch, area.left, area.top, width, height, memory_.dc(), area.left, area.top, SRCCOPY);
  // The old content goes into memory_ and the new content onto the scratch copy.
  DrawAtAlpha(graphics, c->Snapshot(), b, alpha);
  DrawAtAlpha(scratchGraphics, c->Image(), b, alpha);
  gp::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
  gp::GdipFlush(scratchGraphics, Gdiplus::FlushIntentionSync);
  // The share is alpha times frame over count, in integers. Alpha 255, frame 2 and count 5 give
  // 102. A count of 0 gives 0, so only the old content shows.
  const int share = count != 0 ? c->alpha_ * frame / count : 0;
  // The scratch copy is blended over memory_ at that share, so the new content fades in over the
  // old.
  BlendOnto(memory_.dc(), area, scratch, POINT{area.left, area.top},
            static_cast<BYTE>(std::clamp(share, 0, 255)), false);
}

// Draws every visible control whatever its position, and ignores transitions. quiet suppresses the
// EXM_SNAPSHOT notices.
void ExHost::SnapshotList(ExControl* first, bool quiet) {
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  for (ExControl* c = first; c != nullptr; c = c->next_) {
    if (c->visible_ != 1) continue;
    if (!quiet) DispatchEvent(c, EXM_SNAPSHOT, 0, 0);
    const auto alpha = static_cast<float>(c->alpha_);
    // Only disabled controls are asked whether they dim.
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

void ExHost::Present(std::optional<Rect> rect) {
  // Nothing is presented while suspended or without an image.
  if (suspended_ != 0 || !memory_) return;
  gp::GdipFlush(memory_.graphics(), Gdiplus::FlushIntentionSync);
  // An alpha of -1 means a non-layered window: the rectangle, or the whole window when none is
  // given, is copied to the window DC. A layered window ignores the rectangle and pushes the whole
  // image.
  if (alpha_ == -1) {
    const RECT area = rect ? ToRECT(*rect) : RECT{0, 0, width_, height_};
    BitBlt(windowDc_.get(), area.left, area.top, area.right - area.left, area.bottom - area.top,
           memory_.dc(), area.left, area.top, SRCCOPY);
  } else {
    PushImage(memory_.dc());
  }
}

void ExHost::PushImage(HDC source) {
  tandrel::PushLayered(window_, source, SIZE{width_, height_});
  // pushCount_ counts every layered push.
  ++pushCount_;
}

// --- skin ---------------------------------------------------------------

void ExHost::ApplySkinRegion(HWND window) const {
  // The region follows width_ and height_, so it has to be applied again after a resize.
  tandrel::ApplyWindowRegion(window, width_, height_, 6, 5, borderStyle_ != 0, true);
}

void ExHost::RebuildSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                         std::optional<COLORREF> colour, int presentMode, bool quiet) {
  // Without graphics nothing is rebuilt and suspended_ is left as it is.
  if (memory_.graphics() == nullptr) return;
  const int w = width_;
  const int h = height_;
  const auto fw = static_cast<float>(w);
  const auto fh = static_cast<float>(h);
  // The window less a 5-pixel margin on each side: 400x300 gives 5,5,390,290.
  const Rect inner{5, 5, fw - 10, fh - 10};
  const bool layered = alpha_ != -1;
  Gdiplus::GpGraphics* g = memory_.graphics();
  // Compose and Present do nothing from here until SetSuspended(false).
  suspended_ = 1;

  // Sharing needs shareWindow_ to be a live window mapped to a host. A host that names itself
  // loads its own skin.
  ExHost* share = shareWindow_ != nullptr && IsWindow(shareWindow_) ? FromWindow(shareWindow_)
                                                                     : nullptr;
  if (share != nullptr && share != this) {
    // In this branch the imageBytes and colour arguments are ignored, and the background colour is
    // copied as well.
    skin_ = ImageHandle::Borrow(share->skin_.get());
    backgroundColor_ = share->backgroundColor_;
  } else {
    // Without bytes the previous skin_ is kept.
    if (imageBytes) {
      skin_ = ImageFromBytes(*imageBytes);
      // The colour averaged from the skin can still be overridden by an explicit colour below.
      // CLR_INVALID is ignored.
      if (skin_) backgroundColor_ = AverageColor(windowDc_.get(), skin_.get());
    }
    if (colour && *colour != CLR_INVALID) backgroundColor_ = *colour;
  }
  Gdiplus::GpImage* skin = skin_.get();

  // Only a layered window can fade. The image shown now is copied into fade_ before memory_ is
  // cleared.
  if (presentMode == 1 && layered) {
    if (MakeSurface(fade_, windowDc_.get(), w, h, false)) {
      BitBlt(fade_.dc(), 0, 0, w, h, memory_.dc(), 0, 0, SRCCOPY);
    }
  }

  gdip::ResetClip(g);
  // Everything starts fully transparent.
  gdip::Clear(g, 0);
  RegionHandle frameClip;
  // Style 1 stretches or nine-slices the skin over the whole window, with no frame clip, frame
  // lines, shadow or region. Without a skin the window stays transparent.
  if (borderStyle_ == 1) {
    if (skin != nullptr) {
      const RECT& n = nineGrid_;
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
    // Corner size 0 gives the square frame of style 0. Other styles use 4.
    const int e = borderStyle_ == 0 ? 0 : 4;
    frameClip = gdip::RegionFromHrgn(CreateRoundRectRgn(6, 6, w - 5, h - 5, e, e));
    if (frameClip) gdip::ClipToRegion(g, frameClip.get());
    if (skin != nullptr) {
      // The colour is painted opaque first so that the skin's transparent parts show it.
      gdip::Clear(g, ArgbFromRgb(backgroundColor_, 255));
      const auto iw = static_cast<float>(ImageWidth(skin));
      const auto ih = static_cast<float>(ImageHeight(skin));
      // Mode 1 stretches the skin into the inner area, mode 2 hands it to DrawImageAt with true,
      // and any other mode draws it at its own size at 5,5.
      if (imageMode_ == 1) {
        gdip::DrawImage(g, skin, ToGp(inner));
      } else if (imageMode_ == 2) {
        Rect placed{0, 0, fw, fh};
        DrawImageAt(g, skin, placed, true);
        if (frameEdge_ != 0) {
          // The image's own rectangle, centred as DrawImageAt places it, grown left and up.
          Rect edges{std::round((fw - iw) / 2) - 1, std::round((fh - ih) / 2) - 1, iw + 1, ih + 1};
          EdgeFade(g, edges, backgroundColor_, std::nullopt, true, true, true, true);
        }
      } else {
        DrawImageAt(g, skin, Rect{5, 5, iw, ih}, false);
        if (frameEdge_ != 0) {
          Rect edges{0, 0, iw, ih};
          EdgeFade(g, edges, backgroundColor_, std::nullopt, false, false, true, true);
        }
      }
      // Skin and colour are redrawn at the window's alpha together.
      if (layered) RedrawAtAlpha(static_cast<float>(alpha_));
    } else {
      // Without a skin the colour is cleared at the window's alpha, or opaque for a non-layered
      // window.
      gdip::Clear(g, ArgbFromRgb(backgroundColor_, layered ? alpha_ : 255));
    }
  }

  // The painter runs while the frame clip is still set.
  if (backgroundPainter_) backgroundPainter_(window_, g, w, h);

  if (borderStyle_ != 1) {
    // The inner line is one pixel inside the outer one.
    const Rect outer{6, 6, fw - 12, fh - 12};
    const Rect inside{7, 7, fw - 14, fh - 14};
    const Argb grey = ArgbFromRgb(0x606060, 204);
    const Argb white = ArgbFromRgb(0xFFFFFF, 102);
    if (borderStyle_ == 0) {
      // Width and height are cut by 1 so the right and bottom edges fall on the rectangle's last
      // pixels.
      for (const auto& [rect, colour] : {std::pair{outer, grey}, std::pair{inside, white}}) {
        PenHandle pen = MakePen(colour);
        gdip::DrawRectangle(g, pen.get(),
                            Gdiplus::RectF(rect.x, rect.y, rect.width - 1, rect.height - 1));
      }
    } else {
      DrawRoundedOutline(g, outer, 7, grey);
      DrawRoundedOutline(g, inside, 6, white);
    }
    // The clip is dropped before the shadow, so the rings can reach into the margin outside the
    // frame.
    gdip::ResetClip(g);
    frameClip.reset();
    // A non-layered window is shaped by a region. A layered one relies on alpha and may draw a
    // shadow.
    if (!layered) {
      ApplySkinRegion(window_);
    } else if ((style_ & kStyleShadow) != 0) {
      static constexpr int kAlphas[] = {45, 25, 10, 5};
      static constexpr float kRound[] = {10, 12, 15, 18};
      static constexpr float kSquare[] = {1, 4, 7, 11};
      // Four rings grow outward from the inner area by 0 to 3 pixels, with alpha from 45 down to
      // 5. Ring 2 sits at x 3 with alpha 10 and a rounded corner of 15.
      for (int i = 0; i < 4; ++i) {
        const auto grow = static_cast<float>(i);
        const Rect ring{inner.x - grow, inner.y - grow, inner.width + 2 * grow,
                        inner.height + 2 * grow};
        DrawRoundedOutline(g, ring, borderStyle_ == 0 ? kSquare[i] : kRound[i],
                           ArgbFromRgb(shadowColor_, kAlphas[i]));
      }
    }
  }

  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  // The finished backdrop is what Compose restores dirty areas from.
  BitBlt(background_.dc(), 0, 0, w, h, memory_.dc(), 0, 0, SRCCOPY);

  clip_.reset();
  if (borderStyle_ != 1) {
    // The controls' clip is the frame region one pixel further in, with square or 3-pixel corners.
    clip_ = gdip::RegionFromHrgn(
        CreateRoundRectRgn(7, 7, w - 6, h - 6, borderStyle_ == 0 ? 0 : 3, borderStyle_ == 0 ? 0 : 3));
    if (clip_) gdip::ClipToRegion(g, clip_.get());
  }
  queue_.Init(window_, this, g);
  LayoutCaption();
  // Every control is drawn inside clip_ so memory_ holds the full window.
  SnapshotList(firstTop_, quiet);
  gdip::ResetClip(g);
  SetSuspended(false);

  // Blur applies only to layered windows.
  if (blur_ != 0 && layered) ApplyBlur(false);

  // Mode 0 presents at once. Mode 1 suspends again and starts a 50 ms timer keyed by this host.
  // Other modes leave presenting to the caller.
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
  Gdiplus::GpGraphics* g = memory_.graphics();
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  // The view reads memory_'s own buffer, so it is released right after cloning and before the
  // clear.
  BitmapHandle view = ViewOf(memory_);
  if (!view) return;
  // The clone owns its pixels, so clearing memory_ does not wipe the source.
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

void ExHost::ApplyBlurRect(int left, int top, int right, int bottom, int corner) {
  // Blur applies only on major version 6, for bordered layered windows.
  if (ToolkitWindowsMajorVersion() != 6 || borderStyle_ == 1 || alpha_ == -1) return;
  // BlurBehind checks that composition is on; the region stays ours.
  GdiRegion region(CreateRoundRectRgn(left, top, right, bottom, corner, corner));
  BlurBehind(window_, region.get());
}

void ExHost::ApplyBlur(bool emptyRegion) {
  if (emptyRegion) {
    // An all-zero region.
    ApplyBlurRect(0, 0, 0, 0, 0);
  } else {
    // The same edges as the frame region.
    ApplyBlurRect(6, 6, width_ - 5, height_ - 5, 6);
  }
}

}  // namespace tandrel

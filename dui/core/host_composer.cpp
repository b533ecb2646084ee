/*
 * Composes the host's controls into an off-screen memory surface and presents it to the window. A
 * repaint restores the dirty area from the background surface. It then draws each visible control
 * that overlaps the area, at its alpha, dimmed or mid-transition, with children clipped to their
 * parent. Redraw queues rectangles and Flush drains them under the flushing_ guard. Composed
 * gathers changed areas into unpresented_, and PresentFrame shows them at most about once per
 * frame interval. It either copies the area to the window DC or pushes the whole image to a
 * layered window. While the host is suspended nothing is composed or presented, and moves deferred
 * in that time are composed on resume.
 */
#include "dui/core/host_composer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dui/core/control.h"
#include "dui/core/events.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/scratch_surface.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

// Edges that meet within this tolerance do not count as overlapping.
constexpr float kTolerance = 1e-7f;

// Rectangles that only touch do not overlap: {0,0,10,10} and {10,0,10,10} fail the first test
// because 10 < 10 is false. A control that merely borders the dirty area is therefore skipped.
bool Overlaps(const Rect& a, const Rect& b) noexcept {
  return a.x < b.x + b.width - kTolerance && b.x < a.x + a.width - kTolerance &&
         a.y < b.y + b.height - kTolerance && b.y < a.y + a.height - kTolerance;
}

Gdiplus::RectF ToGp(const Rect& r) noexcept { return ToRectF(r); }

// The whole image into the bounds; any alpha but 255 through a colour matrix.
void DrawAtAlpha(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const Rect& bounds,
                 float alpha) {
  if (image == nullptr) return;
  // A fully opaque draw needs no image attributes at all.
  if (alpha == 255.0f) {
    gdip::DrawImage(graphics, image, ToGp(bounds));
    return;
  }
  const gdip::ImageSize size = gdip::SizeOf(image);
  // Alpha arrives on a 0 to 255 scale and is converted to 0 to 1, so 128 becomes about 0.5.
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
    // If the region cannot be made, nothing is saved and the destructor leaves the clip as the
    // scope left it.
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

}  // namespace

// --- logical and device -----------------------------------------------------

Rect HostComposer::DeviceArea(const Rect& logical) const noexcept {
  const DpiScale& scale = core_.scale;
  // At identity scale, logical and device coordinates are the same.
  if (scale.IsIdentity()) return logical;
  // Otherwise the area becomes the whole device pixels the logical rectangle touches.
  const RECT area = scale.DeviceAreaTouched(logical);
  return Rect{static_cast<float>(area.left), static_cast<float>(area.top), static_cast<float>(area.right - area.left),
              static_cast<float>(area.bottom - area.top)};
}

Rect HostComposer::Placement(const Rect& bounds, Gdiplus::GpImage* image) const noexcept {
  const DpiScale& scale = core_.scale;
  // With no scaling or no image to measure, the logical bounds are used and the image is drawn
  // into them.
  if (scale.IsIdentity() || image == nullptr) return bounds;
  // Pixel for pixel at the device pixel of the control's corner.
  const gdip::ImageSize size = gdip::SizeOf(image);
  return Rect{static_cast<float>(scale.ToDevice(bounds.x)), static_cast<float>(scale.ToDevice(bounds.y)),
              static_cast<float>(size.width), static_cast<float>(size.height)};
}

// --- surfaces -----------------------------------------------------------

HostComposer::HostComposer(HostCore& core, ComposerLinks links)
    : core_(core), links_(std::move(links)) {
  core_.suspension.OnResume([this] { ComposeDeferred(); });
}

bool HostComposer::Open(const SkinSettings& settings) {
  settings_ = settings;
  // The window DC must exist first, because MakeSurfaces passes it to each surface it makes.
  windowDc_ = ::tandrel::WindowDc(core_.window);
  // Open succeeds when the memory surface was made; a missing background surface alone does not
  // fail it.
  return MakeSurfaces();
}

void HostComposer::Close() noexcept {
  // The queue and timers go first, then the skin and surfaces, and the window DC last after the
  // surfaces made against it.
  queue_.Clear();
  unpresented_.reset();
  frameTimer_.reset();
  fadeTimer_.reset();
  fadeHold_.reset();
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
  // The skin is rebuilt with the current background colour once the new-size surfaces exist.
  RebuildSkin(std::nullopt, backgroundColor_, 0, true);
}

bool HostComposer::MakeSurfaces() {
  MakeSurface(memory_, windowDc_.get(), core_.width, core_.height, true);
  MakeSurface(background_, windowDc_.get(), core_.width, core_.height, false);
  GrowScratchSurface(core_.width, core_.height);
  // Only the memory surface decides success, since every draw and present needs it.
  return static_cast<bool>(memory_);
}

int HostComposer::BorderStyle(std::optional<int> style) {
  // Called with nothing, it only reads the current style.
  if (style) settings_.borderStyle = *style;
  return settings_.borderStyle;
}

void HostComposer::DeferMove(const Rect& from, const Rect& to) {
  // Stored as a from/to pair, so both the vacated area and the new area are repainted on resume.
  deferred_.push_back(from);
  deferred_.push_back(to);
}

void HostComposer::ComposeDeferred() {
  if (deferred_.empty()) return;
  std::vector<Rect> rects;
  // Swapped out before composing, so a move deferred during composition goes into a fresh list
  // rather than the one being walked.
  rects.swap(deferred_);
  // Each deferred rectangle is composed and presented at once, not through the frame timer.
  for (const auto& rect : rects) Compose(rect, true);
}

bool HostComposer::OnTimer(UINT_PTR id) {
  // The frame timer's id is the queue's address, which no other composer shares.
  if (id == reinterpret_cast<UINT_PTR>(&queue_)) {
    PresentFrame();
    return true;
  }
  if (fadeTimer_ && id == fadeId_) {
    CrossFadeStep();
    return true;
  }
  return false;
}

// --- the repaint queue ----------------------------------------------------

void HostComposer::Redraw(const Rect& rect, int mode) {
  if (!memory_) return;
  // Mode 1 composes now and leaves presentation to the frame schedule.
  if (mode == 1 && !flushing_) {
    Compose(rect, false);
    Composed(rect);
  } else if (mode == 2) {
    // Mode 2 puts the rectangle ahead of everything queued.
    queue_.PushFront(rect);
  } else {
    // Mode 0, and mode 1 during a flush: composing in the middle of another
    // composition would undo its clip, so the rectangle joins the flush.
    queue_.PushBack(rect);
  }
  // Queued rectangles are drained before returning unless a flush is under way, in which case that
  // flush's loop takes them.
  if (!flushing_) Flush();
}

void HostComposer::Flush() {
  // Guards against re-entry: composing dispatches events to controls, and those may call Redraw
  // again.
  if (flushing_ || queue_.Empty()) return;
  flushing_ = true;
  std::optional<Rect> area;
  while (const std::optional<Rect> rect = queue_.Take()) {
    Compose(*rect, false);
    // All taken rectangles are presented together as one union, so {0,0,10,10} and {20,0,10,10}
    // give {0,0,30,10}.
    area = area ? Union(*area, *rect) : *rect;
  }
  flushing_ = false;
  if (area) Composed(*area);
}

void HostComposer::Composed(const Rect& rect) {
  // Nothing is composed while suspended; resumption presents on its own.
  if (core_.Suspended()) return;
  unpresented_ = unpresented_ ? Union(*unpresented_, rect) : rect;
  const ULONGLONG now = GetTickCount64();
  // A busy thread may see no timer message for a while: a frame that is over
  // is presented by the next change itself.
  if (now - lastPresent_ >= kFrameMilliseconds) {
    PresentFrame();
    return;
  }
  // Only one timer runs at a time; further changes within the frame just widen unpresented_.
  if (!frameTimer_) {
    // The timer waits out the rest of the frame: 6 ms into a frame of F ms, it waits F minus 6.
    const auto wait = static_cast<UINT>(kFrameMilliseconds - (now - lastPresent_));
    frameTimer_ = WindowTimer(core_.window, reinterpret_cast<UINT_PTR>(&queue_), wait,
                              links_.timerProc);
    if (!frameTimer_) PresentFrame();  // no timer: never leave a change unshown
  }
}

void HostComposer::PresentFrame() {
  // The timer is reset first, so the next change can start a new one.
  frameTimer_.reset();
  // The pending area is taken even when suspended, so it is dropped then and resumption presents
  // on its own.
  const std::optional<Rect> area = std::exchange(unpresented_, std::nullopt);
  if (!area || core_.Suspended()) return;
  lastPresent_ = GetTickCount64();
  // A layered window takes its whole image at once; an ordinary one only the changed area.
  if (settings_.alpha != -1) {
    Present();
  } else {
    Present(*area);
  }
}

// --- composition --------------------------------------------------------

void HostComposer::Compose(const Rect& rect, bool present) {
  // Without the memory surface's graphics there is nothing to draw into.
  if (core_.Suspended() || memory_.graphics() == nullptr) return;
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  const Rect device = DeviceArea(rect);
  if (clip_) {
    // When a frame clip region is set, it is intersected with the dirty area, so the frame's shape
    // still bounds the drawing.
    gdip::ClipToRegion(graphics, clip_.get());
    gdip::ClipToRect(graphics, ToGp(device), Gdiplus::CombineModeIntersect);
  } else {
    gdip::ClipToRect(graphics, ToGp(device));
  }
  const RECT area = ToRECT(device);
  // The dirty area is first restored from the background surface, then the controls are drawn over
  // it.
  BitBlt(memory_.dc(), area.left, area.top, area.right - area.left, area.bottom - area.top,
         background_.dc(), area.left, area.top, SRCCOPY);
  ComposeList(core_.firstTop, rect);
  // The clip is cleared afterwards, so each composition starts with none.
  gdip::ResetClip(graphics);
  if (present) Present(rect);
}

void HostComposer::ComposeList(ExControl* first, const Rect& dirty) {
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  for (ExControl* c = first; c != nullptr; c = c->Next()) {
    const ControlView v = c->View();
    // Only controls with visible set to 1 that overlap the dirty area are drawn; the children of a
    // skipped control are skipped with it.
    if (v.visible != 1 || !Overlaps(v.bounds, dirty)) continue;
    const auto alpha = static_cast<float>(v.alpha);
    if (v.disabled != 0) {
      // A disabled control is halved in alpha only when it answers -1 to the dimming query.
      const bool dim = DispatchEvent(c, EXM_QUERYDIMMED, 0, 1) == -1;
      DrawAtAlpha(graphics, c->Image(), Placement(v.bounds, c->Image()), dim ? alpha * 0.5f : alpha);
    } else if (!c->TransitionRunning()) {
      DrawAtAlpha(graphics, c->Image(), Placement(v.bounds, c->Image()), alpha);
    } else {
      DrawTransition(c, v);
    }
    if (c->FirstChild() != nullptr) {
      // Children never draw outside their parent. The clip is saved whole
      // (not as its bounds) so the rounded frame clip survives.
      ClipScope scope(graphics);
      gdip::ClipToRect(graphics, ToGp(DeviceArea(v.bounds)), Gdiplus::CombineModeIntersect);
      ComposeList(c->FirstChild(), dirty);
    }
  }
}

void HostComposer::DrawTransition(ExControl* c, const ControlView& v) {
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  // These clip bounds are the dirty area narrowed by every parent's bounds; they are empty when
  // they cannot be read.
  const Gdiplus::RectF clip = gdip::VisibleClipBounds(graphics).value_or(Gdiplus::RectF());
  const Rect b = Placement(v.bounds, c->Image());
  TransitionInfo info{memory_.dc(), graphics,      ScratchDc(), ScratchGraphics(),
                      c->Image(),   c->Snapshot(), b.x,         b.y,
                      b.width,      b.height,      clip.X,      clip.Y};
  // A result of 1 or more means the control's class drew the transition itself.
  if (DispatchEvent(c, EXM_DRAWTRANSITION, 0, reinterpret_cast<LPARAM>(&info)) >= 1) return;
  const int count = v.frameCount;
  const int frame = v.frame;
  const int kind = v.transitionKind;
  if (kind >= 1 && kind <= 4) {
    const float extent = kind <= 2 ? b.height : b.width;
    // The offset is the frame number times a whole per-frame step: height 100 over 6 frames gives
    // a step of 16, so frame 3 slides 48.
    const auto offset = static_cast<float>(frame * static_cast<int>(extent / static_cast<float>(count)));
    switch (kind) {
      case 1:  // slide down
        // The old snapshot moves out while the new image follows exactly one extent behind it,
        // meeting edge to edge.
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
  // The blend covers only the visible clip area, not the control's whole bounds.
  const RECT area = ToRECT(Rect{clip.X, clip.Y, clip.Width, clip.Height});
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // Nothing is drawn when a scratch surface is missing or the area is empty.
  if (scratch == nullptr || scratchGraphics == nullptr || width <= 0 || height <= 0) return;
  const auto alpha = static_cast<float>(v.alpha);
  // Pending GDI+ drawing is flushed before GDI copies pixels, so the copy includes it.
  gp::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
  // The scratch area gets the same backdrop the old snapshot is drawn on, so both images blend
  // over identical pixels.
  BitBlt(scratch, area.left, area.top, width, height, memory_.dc(), area.left, area.top, SRCCOPY);
  DrawAtAlpha(graphics, c->Snapshot(), b, alpha);
  DrawAtAlpha(scratchGraphics, c->Image(), b, alpha);
  gp::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
  gp::GdipFlush(scratchGraphics, Gdiplus::FlushIntentionSync);
  // The blend weight is the control's alpha scaled by frames done: alpha 255 at frame 2 of 8 gives
  // 63, and zero frames gives 0.
  const int share = count != 0 ? v.alpha * frame / count : 0;
  BlendOnto(memory_.dc(), area, scratch, POINT{area.left, area.top},
            static_cast<BYTE>(std::clamp(share, 0, 255)), false);
}

void HostComposer::SnapshotControls(bool quiet) {
  // Draws every visible control, not just those in a dirty area, into the memory surface, within
  // the frame clip when one is set.
  if (clip_) gdip::ClipToRegion(memory_.graphics(), clip_.get());
  SnapshotList(core_.firstTop, quiet);
  gdip::ResetClip(memory_.graphics());
}

void HostComposer::SnapshotList(ExControl* first, bool quiet) {
  Gdiplus::GpGraphics* graphics = memory_.graphics();
  for (ExControl* c = first; c != nullptr; c = c->Next()) {
    if (c->View().visible != 1) continue;
    // When quiet, controls are redrawn without being told of the snapshot.
    if (!quiet) DispatchEvent(c, EXM_SNAPSHOT, 0, 0);
    // Read after the snapshot event: the class may change its state there.
    const ControlView v = c->View();
    const auto alpha = static_cast<float>(v.alpha);
    const bool dim = v.disabled != 0 && DispatchEvent(c, EXM_QUERYDIMMED, 0, 1) == -1;
    DrawAtAlpha(graphics, c->Image(), Placement(v.bounds, c->Image()), dim ? alpha * 0.5f : alpha);
    if (c->FirstChild() != nullptr) {
      ClipScope scope(graphics);
      gdip::ClipToRect(graphics, ToGp(DeviceArea(v.bounds)), Gdiplus::CombineModeIntersect);
      SnapshotList(c->FirstChild(), quiet);
    }
  }
}

// --- presentation -------------------------------------------------------

void HostComposer::Present(std::optional<Rect> rect) {
  if (core_.Suspended() || !memory_) return;
  // GDI+ drawing is flushed before the GDI copy or layered push reads the surface.
  gp::GdipFlush(memory_.graphics(), Gdiplus::FlushIntentionSync);
  if (settings_.alpha == -1) {
    // An alpha of -1 is an ordinary window: only the changed area is copied, or the whole client
    // area when no rectangle is given.
    const RECT area = rect ? ToRECT(DeviceArea(*rect)) : RECT{0, 0, core_.width, core_.height};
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

void HostComposer::RedrawAtAlpha(float alpha) {
  // A copy of what is drawn so far, put back at the window's alpha.
  Gdiplus::GpGraphics* g = memory_.graphics();
  // Flushed so the copy includes everything drawn so far.
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  BitmapHandle view = PixelView(memory_);
  if (!view) return;
  BitmapHandle copy = gdip::CloneArea(view.get(), 0, 0, static_cast<float>(memory_.width()),
                                      static_cast<float>(memory_.height()), PixelFormat32bppPARGB);
  view.reset();
  if (!copy) return;
  // The surface is cleared to zero and the copy drawn back, so every pixel ends up scaled by
  // alpha/255.
  gdip::Clear(g, 0);
  DrawAtAlpha(g, copy.get(),
              Rect{0, 0, static_cast<float>(memory_.width()), static_cast<float>(memory_.height())},
              alpha);
}

}  // namespace tandrel

// The control base's paint contract: one paint pass of one control into its
// own image, opened and closed around the class's drawing. Opening takes the
// transition snapshot and clears; closing hands the area to the host's
// composition (or starts the armed transition).
//
// All of it runs on the window's thread: a control's paint runs there
// (WM_PAINT travels as a relayed event).
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <optional>

#include "dui/core/drawing.h"

namespace tandrel {

class ExControl;
class ExHost;

// One paint pass of one control.
struct PaintContext {
  HWND window = nullptr;                      // the control's window
  Gdiplus::GpGraphics* graphics = nullptr;    // graphics of the control's own image
  Rect rectangle;                             // the area painted, in the control's image
  bool clear = false;                         // cleared first; ends with a presentation
  // What the host's composition uses, for classes that draw past their image.
  ExHost* host = nullptr;
  HDC hostWindowDc = nullptr;
  HDC hostMemoryDc = nullptr;
  Gdiplus::GpGraphics* hostGraphics = nullptr;
  Gdiplus::GpBitmap* image = nullptr;         // the control's own image
};

// Whether a pass clears its area first (and ends by handing it to the host,
// with the armed transition if any) or draws over what is there.
enum class PaintMode { kClear, kOverlay };

// Opens a pass over the area, or over the whole image (0, 0, w, h) without
// one. A clearing pass drops an old transition snapshot; a control with frame
// count and interval gets a fresh snapshot of its image (the old look a
// transition fades from); the area is cleared to transparent. Then the
// control's BeforePaint. False when the control has no window, no host or no
// image. PaintScope pairs it with EndControlPaint.
bool BeginControlPaint(ExControl& control, PaintContext& context,
                       std::optional<Rect> area = std::nullopt, PaintMode mode = PaintMode::kClear);

// The control's AfterPaint; then, for a clearing pass of a refreshing, visible
// control: without a transition the host composes and presents the control's
// area at once (EXM_REDRAWRECT, sent); with one the transition starts.
void EndControlPaint(ExControl& control, PaintContext& context);

// One paint pass as a scope: opened on construction, ended when it goes (if it
// opened). Test it before drawing: a control without image has no pass.
//
//   PaintScope paint(*this);
//   if (!paint) return;
//   FillSolid(paint.graphics(), whole, colour);
class PaintScope {
 public:
  explicit PaintScope(ExControl& control, PaintMode mode = PaintMode::kClear,
                      std::optional<Rect> area = std::nullopt);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  [[nodiscard]] explicit operator bool() const noexcept { return open_; }
  [[nodiscard]] PaintContext& context() noexcept { return context_; }
  [[nodiscard]] Gdiplus::GpGraphics* graphics() const noexcept { return context_.graphics; }
  // The area painted, in the control's image.
  [[nodiscard]] const Rect& area() const noexcept { return context_.rectangle; }

 private:
  ExControl& control_;
  PaintContext context_;
  bool open_ = false;
};

}  // namespace tandrel

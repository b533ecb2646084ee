/*
 * Opens and closes one paint pass of a control into its own image. For a clearing pass,
 * BeginControlPaint fills the PaintContext, settles any running transition, snapshots the old look
 * and clears the area. EndControlPaint then has the host redraw the control's bounds or starts the
 * transition. PaintScope pairs the two and ends only passes that opened.
 */
#include "dui/core/paint_scope.h"

#include "dui/core/control.h"
#include "dui/core/events.h"
#include "dui/core/host.h"

namespace tandrel {

bool BeginControlPaint(ExControl& control, PaintContext& context, std::optional<Rect> area,
                       PaintMode mode) {
  const bool clear = mode == PaintMode::kClear;
  ExHost* host = control.Host();
  // Resetting first means a failed open leaves nothing from an earlier pass.
  context = PaintContext{};
  context.window = control.Window();
  context.host = host;
  context.image = control.Image();
  context.graphics = control.Graphics();
  context.rectangle = area.value_or(Rect{});
  if (context.window == nullptr || host == nullptr) return false;
  context.hostWindowDc = host->WindowDc();
  context.hostMemoryDc = host->MemoryDc();
  context.hostGraphics = host->Graphics();
  // A control of no size has no image: there is nothing to paint into.
  if (context.graphics == nullptr || context.image == nullptr) return false;
  const Rect bounds = control.Bounds();
  if (!area) context.rectangle = Rect{0, 0, bounds.width, bounds.height};
  context.clear = clear;

  if (clear) {
    control.DropSnapshot();
    if (!host->Suspended() && control.FrameCount() != 0 && control.FrameInterval() != 0) {
      // A transition may still run: finish it on screen, then keep the look
      // it ended with as the start of the next one.
      control.StopTransitionTimer();
      // Jumping to the last frame before composing shows the finished look, which the snapshot
      // then keeps.
      control.SetCurrentFrame(control.FrameCount());
      host->Compose(bounds, false);
      control.TakeSnapshot(context.rectangle);
    }
    gdip::ClipToRect(context.graphics, ToRectF(context.rectangle));
    // The clip limits the transparent clear to the area, and resetting it leaves the class's own
    // drawing unclipped.
    gdip::Clear(context.graphics, 0x00000000);
    gdip::ResetClip(context.graphics);
  }
  control.BeforePaint(context);
  return true;
}


void EndControlPaint(ExControl& control, PaintContext& context) {
  control.AfterPaint(context);
  if (!context.clear || control.Refresh() == 0 || control.Visible() == 0) return;
  if (context.window == nullptr) return;
  if (control.FrameInterval() == 0 || control.FrameCount() == 0) {
    Rect bounds = control.Bounds();
    // The message is sent, not posted, because it carries the address of this local, which lives
    // only until the call returns.
    SendMessageW(context.window, EXM_REDRAWRECT, 0, reinterpret_cast<LPARAM>(&bounds));
    return;
  }
  control.StartTransition();
}

PaintScope::PaintScope(ExControl& control, PaintMode mode, std::optional<Rect> area)
    : control_(control), open_(BeginControlPaint(control, context_, area, mode)) {}

PaintScope::~PaintScope() {
  if (open_) EndControlPaint(control_, context_);
}

}  // namespace tandrel

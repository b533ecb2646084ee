/*
 * Turns ExButton into a check box that keeps one ticked flag, checked_, while the button machinery
 * handles focus, keys and clicks. Create moves the caption past the box. Each click event that
 * reaches OnEvent flips the flag through Checked, which repaints and raises an accessibility state
 * change. Painting skips the background and draws the box, its frame and a two-stroke tick from
 * the flag and the button state, and the accessibility overrides report the same flag.
 */
#include "dui/controls/check_box.h"

#include "dui/controls/paint_routines.h"
#include "dui/core/accessible_events.h"
#include "dui/core/drawing.h"
#include "dui/core/events.h"
#include "dui/core/gdiplus_services.h"

namespace tandrel {
namespace {

constexpr float kBoxSize = 13;
constexpr float kBoxLeft = 2;
constexpr int kCaptionLeft = 20;  // the caption starts past the box and a gap

}  // namespace

ExControl* ExCheckBox::Create(ControlParent parent, int x, int y, int width, int height,
                              const ButtonOptions& options, bool checked) {
  // Stored before attaching, so any paint during ExButton::Create already sees the right tick.
  checked_ = checked;
  ExControl* handle = ExButton::Create(parent, x, y, width, height, options);
  if (handle != nullptr) {
    // Refresh is suspended so that the two layout changes cost only the one explicit Repaint that
    // follows.
    SuspendRefresh();
    ImageLayout(kImageAtLeftEdge);
    ImageGap(kCaptionLeft);
    ResumeRefresh();
    Repaint();
  }
  return handle;
}

bool ExCheckBox::Checked(std::optional<bool> checked) {
  return RunOnWindowThread([&] {
    if (checked && *checked != checked_) {
      checked_ = *checked;
      Repaint();
      NotifyAccessibleEvent(AccessibleEvent::kStateChange, *this);
    }
    return checked_;
  });
}

LRESULT ExCheckBox::OnEvent(const ControlEvent& event) {
  // Flipping through Checked brings the repaint and the accessibility event with it; -1 is
  // returned whatever the code.
  if (event.code == EXM_CLICK) Checked(!checked_);
  return -1;
}

int ExCheckBox::OnDrawBackground(PaintContext&, int) { return 1; }  // the window shows through

int ExCheckBox::OnDrawContent(PaintContext& context, int state, const Rect&, const Rect&) {
  Gdiplus::GpGraphics* graphics = context.graphics;
  const Rect bounds = Bounds();
  // The box is centred vertically: in a control 21 pixels high it starts at y (21 - 13) / 2 = 4.
  const Rect box{kBoxLeft, (bounds.height - kBoxSize) / 2, kBoxSize, kBoxSize};
  const bool live = state != kButtonInactive && Disabled() == 0;
  SolidBrushHandle fill = gdip::CreateSolidBrush(state == kButtonPressed ? 0xFFDCE6F0 : 0xF0FFFFFF);
  gdip::FillRectangle(graphics, fill.get(), Gdiplus::RectF(box.x, box.y, box.width, box.height));
  // The frame is dim when inactive or disabled, the accent colour when hot or focused, and dark
  // otherwise.
  const Argb edge = !live ? 0x50000000 : (state == kButtonHot || state == kButtonFocused ? 0xFF2D7BD2 : 0xA0000000);
  PenHandle frame = MakePen(graphics, edge);
  // Width and height less 1 keep the 1-pixel frame inside the 13-pixel box.
  gdip::DrawRectangle(graphics, frame.get(), Gdiplus::RectF(box.x, box.y, box.width - 1, box.height - 1));
  if (checked_) {
    PenHandle tick = MakePen(graphics, live ? 0xFF1E1E1E : 0x80000000, 2.0f);
    const Gdiplus::PointF points[] = {{box.x + 3, box.y + 6.5f}, {box.x + 5.5f, box.y + 9.5f},
                                      {box.x + 10, box.y + 3.5f}};
    gdip::DrawLine(graphics, tick.get(), points[0].X, points[0].Y, points[1].X, points[1].Y);
    gdip::DrawLine(graphics, tick.get(), points[1].X, points[1].Y, points[2].X, points[2].Y);
  }
  return 0;
}

DWORD ExCheckBox::AccState() const { return ExButton::AccState() | (checked_ ? STATE_SYSTEM_CHECKED : 0); }

std::wstring ExCheckBox::AccDefaultAction() const { return checked_ ? L"Uncheck" : L"Check"; }

}  // namespace tandrel

/*
 * Builds and paints a frame control with its title set into the top line. Create copies the
 * options into fields and attaches the control. The created and resized events measure the title,
 * and FrameRect and TitleRect derive both rectangles from that measurement. Paint fills the frame,
 * clips the title out of it, draws the border, then draws the title with the clip reset. A
 * property setter repaints, and a new title is measured again.
 */
#include "dui/controls/group_box.h"

#include <cmath>
#include <utility>

#include "base/text_conversion.h"
#include "dui/controls/control_property.h"
#include "dui/controls/control_setup.h"
#include "dui/core/drawing.h"
#include "dui/core/events.h"

namespace tandrel {

ExControl* ExGroupBox::Create(ControlParent parent, int x, int y, int width, int height,
                              const GroupBoxOptions& o) {
  // Only a control that is not yet attached is configured; a second Create returns the existing
  // handle and ignores the options.
  if (Handle() != nullptr) return Handle();  // attached already: nothing changes
  title_ = GbkToWide(o.title.value_or(std::string()));
  titleColor_ = o.titleColor.value_or(kDefaultTitleColor);
  font_.Open(o.fontName, o.fontSize, o.fontStyle);
  effect_ = o.effect.value_or(0);
  effectColor_ = o.effectColor.value_or(0);
  titleAlign_ = o.titleAlign.value_or(0);
  backColor_ = o.backColor.value_or(0);
  border_ = o.border.value_or(kDefaultBorder);
  // An explicit rounded option wins; without one, the corners follow the parent's border style.
  rounded_ = o.rounded ? *o.rounded : ParentBorderStyle(parent);
  format_ = MakeTextFormat(kOneLineFormatFlags, Gdiplus::StringAlignmentNear,
                           Gdiplus::StringTrimmingEllipsisCharacter, 0);
  // These stay zero until the created event measures the title, so the frame starts at y 1 until
  // then.
  titleWidth_ = titleHeight_ = 0;
  return Attach(parent, {.bounds = MakeRect(x, y, width, height),
                         .kind = ControlKind::kGroupBox,
                         .visible = o.visible.value_or(1),
                         .focusable = 0});
}

LRESULT ExGroupBox::HandleEvent(const ControlEvent& event) {
  switch (event.code) {
    case WM_CREATE:
    case EXM_RESIZED:
      MeasureText();
      break;
    case WM_DESTROY:
      font_.Free();
      format_.reset();
      break;
    case WM_PAINT:
      Paint();
      break;
    default:
      break;
  }
  return -1;
}

void ExGroupBox::MeasureText() {
  RunOnWindowThread([this] {
    Gdiplus::GpGraphics* graphics = Graphics();
    if (graphics == nullptr || !font_) return;
    const Rect bounds = Bounds();
    // The layout is inset 8 pixels on each side and is one line tall, which is where TitleRect
    // puts a left-aligned title; for a width of 200 the layout is 184 wide.
    const Gdiplus::RectF layout(bounds.x + 8, bounds.y, bounds.width - 16,
                                gdip::OneLineLayoutHeight(font_.get(), graphics));
    const std::optional<Gdiplus::RectF> box =
        gdip::MeasureString(graphics, title_, font_.get(), layout, format_.get());
    if (!box) return;
    titleWidth_ = static_cast<int>(std::lround(box->Width));
    titleHeight_ = static_cast<int>(std::lround(box->Height));
  });
}

Rect ExGroupBox::FrameRect() {
  const Rect bounds = Bounds();
  // Example: a title height of 17 gives half = 8, so the frame line sits at y 9 and crosses the
  // title, which spans y 2 to 19.
  const float half = std::trunc(static_cast<float>(titleHeight_) / 2);
  return Rect{1, half + 1, bounds.width - 2, bounds.height - half - 2};
}

Rect ExGroupBox::TitleRect() {
  const Rect frame = FrameRect();
  const auto tw = static_cast<float>(titleWidth_);
  float x = 8;
  if (titleAlign_ == 1) {
    // Centred example: with a frame width of 198 and a title width of 50, x = trunc((198 - 14 -
    // 50) / 2 + 8) = 75. Any value other than 0 or 1 aligns right: x = 198 - 8 - 50 = 140.
    x = std::trunc((frame.width - 14 - tw) / 2 + 8);
  } else if (titleAlign_ != 0) {
    x = std::trunc(frame.width - 8 - tw);
  }
  return Rect{x, 2, tw - 1, static_cast<float>(titleHeight_)};
}

void ExGroupBox::Paint() {
  RunOnWindowThread([this] {
    PaintScope paint(*this);
    if (!paint) return;
    Gdiplus::GpGraphics* graphics = paint.graphics();
    const Rect frame = FrameRect();
    Rect title = TitleRect();
    PathHandle path;
    // With rounding, the fill and the border both follow a path with corner radius 6; without it,
    // a rectangle fill and DrawFrame are used.
    if (rounded_ != 0) path = RoundedPath(frame, 6);
    if (backColor_ != 0) {
      if (path) {
        SolidBrushHandle brush = gdip::CreateSolidBrush(backColor_);
        gdip::FillPath(graphics, brush.get(), path.get());
      } else {
        gdip::ClipToRect(graphics, ToRectF(frame));
        FillSolid(graphics, frame, backColor_);
      }
    }
    // The clip is set to the frame first and the title rectangle is then cut out of it, so the
    // border line is not drawn through the title.
    gdip::ClipToRect(graphics, ToRectF(frame));
    // An empty title leaves no gap in the line.
    if (!title_.empty() && title.width > 0 && title.height > 0) {
      gdip::ClipToRect(graphics, ToRectF(title), Gdiplus::CombineModeExclude);
    }
    if (path) {
      PenHandle pen = MakePen(graphics, border_, 1.0f);
      gdip::DrawPath(graphics, pen.get(), path.get());
    } else {
      DrawFrame(graphics, frame, border_);
    }
    // The clip is reset before the title is drawn, so the text is cut neither by the frame clip
    // nor by the cut-out.
    gdip::ResetClip(graphics);
    // The widening comes after the gap has been cut, so the title is drawn in an area 5 pixels
    // wider than the gap in the line.
    title.width += 5;
    if (!title_.empty()) {
      DrawTextWithEffect(graphics, title, title_, font_.get(), titleColor_, format_.get(),
                         effect_, effectColor_);
    }
  });
}

// ---- properties ----

std::wstring ExGroupBox::TextWide(std::optional<std::wstring> title) {
  // Measuring is given as the change action, so TitleWidth and the gap follow a new title.
  return ChangedProperty(*this, title_, std::move(title), [this] { MeasureText(); });
}

std::string ExGroupBox::Text(std::optional<std::string> title) {
  // The GBK form converts and then goes through TextWide, so both forms share one field and one
  // change path.
  return GbkTextProperty(std::move(title), [this](std::optional<std::wstring> wide) {
    return TextWide(std::move(wide));
  });
}

Argb ExGroupBox::TextColor(std::optional<Argb> colour) {
  return RepaintingProperty(*this, titleColor_, colour);
}
Argb ExGroupBox::BackColor(std::optional<Argb> colour) {
  return RepaintingProperty(*this, backColor_, colour);
}
int ExGroupBox::TitleAlign(std::optional<int> alignment) {
  return RepaintingProperty(*this, titleAlign_, alignment);
}
std::uint32_t ExGroupBox::BorderColor(std::optional<std::uint32_t> border) {
  return RepaintingProperty(*this, border_, border);
}

}  // namespace tandrel

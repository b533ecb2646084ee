/*
 * Creates, measures and paints a static text control. Create fills the fields from the options and
 * attaches the control; the created and resized events measure the text, and that measured height
 * places single-line text vertically at paint time. Paint draws the frame, the gradient, and then
 * the clipped text, in the text colour or in black or white chosen from the brightness behind the
 * label. Text changes go through ChangeText on the window thread, which may arm a transition, then
 * measures again, repaints and announces a name change. The virtual hooks let a derived class see
 * events, the final text rectangle and creation.
 */
#include "dui/controls/label.h"

#include <cmath>
#include <utility>

#include "base/text_conversion.h"
#include "dui/controls/control_property.h"
#include "dui/controls/control_setup.h"
#include "dui/core/accessible_events.h"
#include "dui/core/drawing.h"
#include "dui/core/events.h"
#include "dui/core/string_format.h"

namespace tandrel {

// ---- creation ----

ExControl* ExLabel::Create(ControlParent parent, int x, int y, int width, int height,
                           const LabelOptions& o) {
  // Only a control that is not yet attached is configured; a second Create returns the existing
  // handle and ignores the options.
  if (Handle() != nullptr) return Handle();  // attached already: nothing changes
  font_.Open(o.fontName, o.fontSize, o.fontStyle);
  // The format starts with the single-line flags, and multiLine swaps in the word-wrap set.
  // MultiLine later writes one set or the other, which replaces any flags set through FormatFlags.
  format_ = MakeTextFormat(kSingleLineFlags, o.align.value_or(0), o.trimming.value_or(0), 0);
  multiLine_ = o.multiLine.value_or(false);
  if (multiLine_ && format_) gp::GdipSetStringFormatFlags(format_.get(), kMultiLineFlags);

  // Centred by default; Paint uses 0 for the top and 2 for the bottom.
  vAlign_ = 1;
  text_ = GbkToWide(o.text.value_or(std::string()));
  textColor_ = o.textColor.value_or(kDefaultTextColor);
  backMode_ = o.backMode.value_or(0);
  backColor1_ = o.backColor1.value_or(0);
  backColor2_ = o.backColor2.value_or(0);
  autoContrast_ = o.autoContrast.value_or(false);
  effect_ = o.effect.value_or(0);
  effectColor_ = o.effectColor.value_or(0);
  border_ = o.border.value_or(0);
  textWidth_ = textHeight_ = 0;
  return Attach(parent, {.bounds = MakeRect(x, y, width, height),
                         .kind = ControlKind::kLabel,
                         .visible = o.visible.value_or(1),
                         .focusable = 0});
}

// ---- events ----

LRESULT ExLabel::HandleEvent(const ControlEvent& event) {
  // A derived class's OnEvent sees every event first. Any answer other than -1 is returned at once
  // and skips the label's own handling, including the destroy cleanup.
  const LRESULT hooked = OnEvent(event);
  if (hooked != -1) return hooked;
  switch (event.code) {
    case WM_CREATE:
      MeasureText();
      OnCreated();
      break;
    case WM_DESTROY:
      text_.clear();
      effectColor_ = 0;
      FreeFont();
      format_.reset();
      break;
    case WM_PAINT:
      Paint();
      break;
    case EXM_GOTFOCUS:
    case EXM_LOSTFOCUS:
      // A label is made with focusable 0, so focus events repaint only once it has been made
      // focusable; that paint draws or removes the dashed focus frame.
      if (Focusable() != 0) Paint();
      break;
    case EXM_RESIZED:
      MeasureText();
      break;
    case EXM_SNAPSHOT:
      // The background behind the label may have changed with the skin.
      if (autoContrast_) Paint();
      break;
    default:
      break;
  }
  return -1;
}

void ExLabel::OnTextRect(const Rect& /*rect*/, int /*flag*/) {}
LRESULT ExLabel::OnEvent(const ControlEvent& /*event*/) { return -1; }
void ExLabel::OnCreated() {}

// ---- measuring and painting ----

void ExLabel::MeasureText() {
  RunOnWindowThread([this] {
    Gdiplus::GpGraphics* graphics = Graphics();
    if (graphics == nullptr || !font_) return;
    // A multi-line label is measured against an all-zero layout rectangle, which GDI+ treats as
    // unbounded, so it gets the text's natural size. A single-line label is measured within its
    // own width and one line's height.
    Gdiplus::RectF layout(0, 0, 0, 0);
    if (!multiLine_) {
      const Rect bounds = Bounds();
      layout = Gdiplus::RectF(bounds.x, bounds.y, bounds.width, gdip::OneLineLayoutHeight(font_.get(), graphics));
    }
    const std::optional<Gdiplus::RectF> box =
        gdip::MeasureString(graphics, text_, font_.get(), layout, format_.get());
    if (!box) return;
    textWidth_ = static_cast<int>(std::lround(box->Width));
    textHeight_ = static_cast<int>(std::lround(box->Height));
  });
}

void ExLabel::Paint() {
  RunOnWindowThread([this] {
    PaintScope paint(*this);
    if (!paint) return;
    Gdiplus::GpGraphics* graphics = paint.graphics();
    const Rect bounds = Bounds();
    const float w = bounds.width;
    const float h = bounds.height;
    const Rect whole{0, 0, w, h};
    if (border_ != 0) DrawFrame(graphics, whole, border_, std::nullopt, 1.0f);
    // -1 skips the background; the other values are cast straight to GDI+ linear gradient modes.
    if (backMode_ != -1) {
      FillGradient(graphics, whole, backColor1_, backColor2_,
                   static_cast<Gdiplus::LinearGradientMode>(backMode_));
    }
    if (!text_.empty()) {
      gdip::ClipToRect(graphics, Gdiplus::RectF(2, 2, w - 4, h - 4));
      Argb colour = textColor_;
      if (autoContrast_) {
        const bool dark = BackgroundIsDark(Window(), bounds);
        // The alpha of the text colour is kept and its RGB becomes white over a dark background or
        // black over a light one, so 0xD2 alpha stays 0xD2.
        colour = ArgbFromRgb(dark ? 0xFFFFFF : 0, static_cast<int>(textColor_ >> 24));
      }
      Rect layout;
      if (multiLine_) {
        // Tall enough that a partly visible last line is still drawn inside the clip.
        const float fontHeight = gdip::FontHeight(font_.get(), graphics).value_or(0);
        layout = Rect{2, 2, w - 4, h + fontHeight + 3};
      } else {
        const auto th = static_cast<float>(textHeight_);
        // Single-line placement uses the measured height. For h 30 and text height 16: centred top
        // = 2 + (30 - 4 - 16) / 2 = 7, top alignment gives 4, and bottom alignment gives 30 - 16 -
        // 4 = 10, truncated.
        float top = 2 + (h - 4 - th) / 2;
        if (vAlign_ == 0) top = 4;
        if (vAlign_ == 2) top = h - th - 4;
        layout = Rect{2, std::trunc(top), std::trunc(w - 4), th};
      }
      // The hook sees the final layout just before drawing, and it gets the layout as a const
      // reference.
      OnTextRect(layout, 1);
      DrawTextWithEffect(graphics, layout, text_, font_.get(), colour, format_.get(), effect_,
                         effectColor_);
      gdip::ResetClip(graphics);
      // The dashed focus frame is drawn only when there is text, after the clip is reset, so it
      // covers the whole label.
      if (KeyFocus(Host()) == this) DrawFrame(graphics, whole, kFrameDashed);
    }
  });
}

// ---- text ----

std::wstring ExLabel::ChangeText(std::optional<std::wstring> text,
                                 std::optional<int> transitionKind, std::optional<int> steps,
                                 std::optional<int> interval) {
  return RunOnWindowThread([&]() -> std::wstring {
    // Without a new text the call only reads.
    if (!text) return text_;
    const bool changed = *text != text_;
    // Without a transition an equal text changes nothing. With a transition the text is stored and
    // the transition armed even when the text is equal.
    if (!transitionKind) {
      if (!changed) return text_;
      text_ = std::move(*text);
    } else {
      text_ = std::move(*text);
      ArmTransition(steps.value_or(kDefaultTransitionSteps),
                    interval.value_or(kDefaultTransitionInterval), *transitionKind);
    }
    MeasureText();
    Repaint();
    // A status line is read out as its text changes.
    if (changed && GivenAccessibleName().empty()) NotifyAccessibleEvent(AccessibleEvent::kNameChange, *this);
    return text_;
  });
}

std::string ExLabel::Text(std::optional<std::string> text, std::optional<int> transitionKind,
                          std::optional<int> steps, std::optional<int> interval) {
  // The GBK form converts and forwards to the same ChangeText that TextWide uses.
  return GbkTextProperty(std::move(text), [&](std::optional<std::wstring> wide) {
    return ChangeText(std::move(wide), transitionKind, steps, interval);
  });
}

std::wstring ExLabel::TextWide(std::optional<std::wstring> text,
                               std::optional<int> transitionKind, std::optional<int> steps,
                               std::optional<int> interval) {
  return ChangeText(std::move(text), transitionKind, steps, interval);
}

// ---- accessibility ----

std::wstring ExLabel::AccName() const { return GivenNameOr(text_); }

// READONLY is added to whatever state the base reports.
DWORD ExLabel::AccState() const { return ExControl::AccState() | STATE_SYSTEM_READONLY; }

// ---- colours and looks ----

Argb ExLabel::TextColor(std::optional<Argb> argb) {
  return RepaintingProperty(*this, textColor_, argb);
}
Argb ExLabel::EffectColor(std::optional<Argb> argb) {
  return RepaintingProperty(*this, effectColor_, argb);
}
Argb ExLabel::BackColor1(std::optional<Argb> argb) {
  return RepaintingProperty(*this, backColor1_, argb);
}
Argb ExLabel::BackColor2(std::optional<Argb> argb) {
  return RepaintingProperty(*this, backColor2_, argb);
}
int ExLabel::BackMode(std::optional<int> mode) {
  return RepaintingProperty(*this, backMode_, mode);
}
int ExLabel::VAlign(std::optional<int> alignment) {
  return RepaintingProperty(*this, vAlign_, alignment);
}
int ExLabel::Effect(std::optional<int> kind) { return RepaintingProperty(*this, effect_, kind); }
std::uint32_t ExLabel::Border(std::optional<std::uint32_t> style) {
  return RepaintingProperty(*this, border_, style);
}
bool ExLabel::AutoContrast(std::optional<bool> flag) {
  return RepaintingProperty(*this, autoContrast_, flag);
}

bool ExLabel::MultiLine(std::optional<bool> flag) {
  return RunOnWindowThread([&] {
    if (flag) {
      // A set rewrites the format flags to the single-line or word-wrap set and repaints, whether
      // or not the flag changed.
      multiLine_ = *flag;
      if (format_) {
        gp::GdipSetStringFormatFlags(format_.get(),
                                     multiLine_ ? kMultiLineFlags : kSingleLineFlags);
      }
      Repaint();
    }
    return multiLine_;
  });
}

// ---- fonts ----

void ExLabel::FreeFont() { font_.Free(); }
std::string ExLabel::FontName(std::optional<std::string> name) {
  return font_.Name(std::move(name));
}
int ExLabel::FontStyle(std::optional<int> style) { return font_.Style(style); }
float ExLabel::FontSize(std::optional<int> pixels) { return font_.Size(pixels); }
Gdiplus::GpFont* ExLabel::Font(std::optional<FontHandle> font) {
  return font_.Take(std::move(font));
}

// ---- string format ----

Gdiplus::GpStringFormat* ExLabel::Format(std::optional<StringFormatHandle> format) {
  return RunOnWindowThread([&] {
    if (format) {
      // The given format replaces the old handle and is measured again, because the format changes
      // the text's measured size.
      format_ = std::move(*format);
      MeasureText();
      Repaint();
    }
    return format_.get();
  });
}

int ExLabel::Trimming(std::optional<int> mode) {
  return RunOnWindowThread([&] {
    if (mode) {
      // Trimming, FormatFlags and Align edit the shared format in place and read it back, so the
      // value returned is what the format now holds.
      gp::GdipSetStringFormatTrimming(format_.get(), static_cast<Gdiplus::StringTrimming>(*mode));
      Repaint();
    }
    Gdiplus::StringTrimming current = Gdiplus::StringTrimmingNone;
    gp::GdipGetStringFormatTrimming(format_.get(), &current);
    return static_cast<int>(current);
  });
}

int ExLabel::FormatFlags(std::optional<int> flags) {
  return RunOnWindowThread([&] {
    if (flags) {
      gp::GdipSetStringFormatFlags(format_.get(), *flags);
      Repaint();
    }
    INT current = 0;
    gp::GdipGetStringFormatFlags(format_.get(), &current);
    return static_cast<int>(current);
  });
}

int ExLabel::Align(std::optional<int> alignment) {
  return RunOnWindowThread([&] {
    if (alignment) {
      gp::GdipSetStringFormatAlign(format_.get(),
                                   static_cast<Gdiplus::StringAlignment>(*alignment));
      Repaint();
    }
    Gdiplus::StringAlignment current = Gdiplus::StringAlignmentNear;
    gp::GdipGetStringFormatAlign(format_.get(), &current);
    return static_cast<int>(current);
  });
}

}  // namespace tandrel

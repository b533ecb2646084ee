/*
 * ExButton's behaviour: Create fills the caption, font, colours and text format from the options
 * and attaches the control. HandleEvent turns mouse, Space key, focus and hover events into calls
 * to Paint with a look, and arms a cross-fade for hover and focus changes. Paint runs on the
 * window's thread and records the look in state_. It then draws the face from the look's kRows
 * entry, unless the OnDrawBackground hook takes over, places image and caption with
 * PlaceImageAndText, and adds a dashed focus frame. The look setters pass their member to
 * RepaintingProperty, and a changed caption registers its access key again.
 */
#include "dui/controls/button.h"

#include <utility>

#include "base/text_conversion.h"
#include "dui/controls/access_key.h"
#include "dui/controls/control_property.h"
#include "dui/controls/control_setup.h"
#include "dui/core/accessible_text.h"
#include "dui/core/drawing.h"
#include "dui/core/events.h"
#include "dui/core/host.h"

namespace tandrel {

namespace {

// Per state: COLORREFs and alphas of fill, top, bottom, outer, inner, line.
// Top and bottom take their colour from the host's background.
struct ColorRow {
  int state;
  COLORREF rgb[6];
  int alpha[6];
};

// ButtonColorsOf searches these rows by state. For example, the hot row has a fill of 0xECECEC at
// alpha 204 and a background gradient running from alpha 21 at the top to 153 at the bottom.
constexpr ColorRow kRows[] = {
    {kButtonNormal, {0xECECEC, 0, 0, 0, 0xFFFFFF, 0}, {204, 0, 102, 80, 51, 25}},
    {kButtonHot, {0xECECEC, 0, 0, 0, 0xFFFFFF, 0}, {204, 21, 153, 70, 51, 30}},
    {kButtonPressed, {0xECECEC, 0, 0xECECEC, 0, 0xFFFFFF, 0}, {204, 153, 21, 70, 51, 10}},
    {kButtonFocused, {0xECECEC, 0, 0, 0, 0xFFFFFF, 0}, {204, 51, 153, 80, 61, 25}},
    {kButtonInactive, {0xFFFFFF, 0, 0, 0, 0xFFFFFF, 0}, {51, 51, 51, 35, 30, 0}},
};

// Hotkey prefix "Show": the "&" is hidden and the key underlined.
constexpr int kHotkeyPrefixShow = 1;

}  // namespace

// Scans every row and keeps the last one whose state matches. An unknown state such as 7 never
// matches, so row keeps kRows[0], the normal row.
ButtonColors ButtonColorsOf(int state) noexcept {
  const ColorRow* row = &kRows[0];
  for (const ColorRow& r : kRows) {
    if (r.state == state) row = &r;
  }
  // Fill, outer, inner and line each pair a COLORREF with its alpha to make an Argb. The gradient
  // entries stay bare alphas, because PaintBackground pairs them with the host's background
  // colour.
  return ButtonColors{ArgbFromRgb(row->rgb[0], row->alpha[0]), row->alpha[1], row->alpha[2],
                      ArgbFromRgb(row->rgb[3], row->alpha[3]),
                      ArgbFromRgb(row->rgb[4], row->alpha[4]),
                      ArgbFromRgb(row->rgb[5], row->alpha[5])};
}

// ---- creation and events ----

ExControl* ExButton::Create(ControlParent parent, int x, int y, int width, int height,
                            const ButtonOptions& o) {
  if (Handle() != nullptr) return Handle();  // attached already: nothing changes
  // The caption arrives as GBK and is kept as UTF-16. A missing caption becomes empty.
  text_ = GbkToWide(o.text.value_or(std::string()));
  textColor_ = o.textColor.value_or(kDefaultTextColor);
  font_.Open(o.fontName, o.fontSize, o.fontStyle);
  effect_ = o.effect.value_or(0);
  effectColor_ = o.effectColor.value_or(0);
  // Without an explicit choice, the corners are rounded exactly when the parent's border style is
  // nonzero.
  rounded_ = o.rounded ? *o.rounded : ParentBorderStyle(parent) != 0;
  // This gives a one-line layout with near alignment, no trimming and a shown "&" prefix. Paint
  // uses this format both to measure the caption and to draw it.
  format_ = MakeTextFormat(kOneLineFormatFlags, Gdiplus::StringAlignmentNear,
                           Gdiplus::StringTrimmingNone, kHotkeyPrefixShow);
  state_ = kButtonNormal;
  return Attach(parent, {.bounds = MakeRect(x, y, width, height),
                         .kind = ControlKind::kButton,
                         .visible = o.visible.value_or(1),
                         .frameInterval = kFadeInterval});
}

LRESULT ExButton::HandleEvent(const ControlEvent& event) {
  // A subclass hook sees each event first. Any answer but -1 ends handling here, so the button's
  // own painting for that event does not happen.
  const LRESULT hooked = OnEvent(event);
  if (hooked != -1) return hooked;
  switch (event.code) {
    case WM_CREATE:
      // The key is registered once the control exists, because registration needs the control's
      // window and fails without one.
      RegisterAccessKey();
      break;
    case WM_DESTROY:
      // The string format and the font are released with the control.
      format_.reset();
      FreeFont();
      break;
    case WM_PAINT:
      Paint(state_);
      break;
    case WM_LBUTTONDOWN:
      // Only a focusable button shows the pressed look under the mouse.
      if (Focusable() != 0) Paint(kButtonPressed);
      break;
    case WM_LBUTTONUP:
      if (Focusable() != 0) Paint(kButtonHot);
      break;
    case WM_KEYDOWN:
      // Held Space: pressed until it is released (the host clicks then).
      if (event.key->key == VK_SPACE && !event.key->wasDown) Paint(kButtonPressed);
      break;
    case WM_KEYUP:
      // Space returns the button to the focused look only while the pressed look is showing. A
      // release with no press shown repaints nothing.
      if (event.key->key == VK_SPACE && state_ == kButtonPressed) Paint(kButtonFocused);
      break;
    case EXM_GOTFOCUS:
      Paint(kButtonFocused);
      break;
    case EXM_LOSTFOCUS:
    case EXM_MOUSELEAVE:
      // Leaving or losing focus arms a kFadeFrames cross-fade first, then paints the normal look
      // it fades to.
      ArmTransition(kFadeFrames);
      Paint(kButtonNormal);
      break;
    case EXM_MOUSEENTER:
      ArmTransition(kFadeFrames);
      Paint(kButtonHot);
      break;
    case EXM_SNAPSHOT:
      // A snapshot repaints the remembered look, but only for a control of button kind.
      if (Kind() == ControlKind::kButton) Paint(state_);
      break;
    default:
      break;
  }
  // Also the answer to EXM_QUERYDIMMED: a disabled button is composed at half alpha.
  return -1;
}

// The default hooks answer 0, which keeps the stock face, borders and focus frame.
int ExButton::OnDrawBackground(PaintContext& /*context*/, int /*state*/) { return 0; }
int ExButton::OnDrawContent(PaintContext& /*context*/, int /*state*/, const Rect& /*caption*/,
                            const Rect& /*image*/) {
  return 0;
}
// An answer of -1 lets HandleEvent go on to its own switch.
LRESULT ExButton::OnEvent(const ControlEvent& /*event*/) { return -1; }

// Called on creation and on each caption change, so the host's entry follows the current caption.
bool ExButton::RegisterAccessKey() { return ::tandrel::RegisterAccessKey(*this, text_); }

// ---- painting ----

void ExButton::PaintBackground(PaintContext& context, int state, float w, float h) {
  Gdiplus::GpGraphics* graphics = context.graphics;
  const ButtonColors colours = ButtonColorsOf(state);
  // Without a host, the gradient is drawn in black (0).
  const COLORREF background = context.host != nullptr ? context.host->BackgroundColor() : 0;
  // The face is one pixel shorter than the control, so the bottom row stays free for the line
  // drawn last. For example, h = 24 gives a face 23 high and the line at y = 23.
  Rect g{0, 0, w, h - 1};
  if (rounded_) {
    // Clipping to a radius-4 path over the full size keeps the face and gradient inside the
    // rounded shape. The clip is reset before the outlines are drawn.
    PathHandle clip = RoundedPath(Rect{0, 0, w, h}, 4);
    gdip::ClipToPath(graphics, clip.get());
  }
  {
    PathHandle face = RoundedPath(g, 3);
    SolidBrushHandle brush = gdip::CreateSolidBrush(colours.fill);
    gdip::FillPath(graphics, brush.get(), face.get());
  }
  // A vertical gradient in the host's background colour is laid over the face, from topAlpha at
  // the top to bottomAlpha at the bottom.
  FillGradient(graphics, g, ArgbFromRgb(background, colours.topAlpha),
               ArgbFromRgb(background, colours.bottomAlpha), Gdiplus::LinearGradientModeVertical);
  if (rounded_) {
    gdip::ResetClip(graphics);
    DrawRoundedOutline(graphics, g, 3, colours.outer);
    InflateRect(g, 1, 1, -2, -2);
    DrawRoundedOutline(graphics, g, 3, colours.inner);
  } else {
    PenHandle outer = MakePen(graphics, colours.outer);
    // The rectangle is one pixel narrower and shorter than g, so the pen's right and bottom
    // strokes fall inside g.
    gdip::DrawRectangle(graphics, outer.get(), Gdiplus::RectF(g.x, g.y, g.width - 1, g.height - 1));
    InflateRect(g, 1, 1, -2, -2);
    PenHandle inner = MakePen(graphics, colours.inner);
    gdip::DrawRectangle(graphics, inner.get(), Gdiplus::RectF(g.x, g.y, g.width - 1, g.height - 1));
  }
  PenHandle line = MakePen(graphics, colours.line);
  // The bottom line spans x = 1 to w - 2 on the row just below the face.
  gdip::DrawLine(graphics, line.get(), 1, h - 1, w - 2, h - 1);
}

void ExButton::Paint(int state, std::optional<bool> clear) {
  RunOnWindowThread([&] {
    // state_ is stored before the paint scope opens, so it holds the new look even when the scope
    // is empty and nothing is drawn.
    state_ = state;
    // With clear left empty, the control's area is cleared before drawing; false draws over what
    // is already there.
    PaintScope paint(*this, clear.value_or(true) ? PaintMode::kClear : PaintMode::kOverlay);
    if (!paint) return;
    PaintContext& context = paint.context();
    Gdiplus::GpGraphics* graphics = paint.graphics();
    const Rect bounds = Bounds();
    const float w = bounds.width;
    const float h = bounds.height;
    if (OnDrawBackground(context, state) == 0) PaintBackground(context, state, w, h);

    // Image and caption are clipped to the inside of the one-pixel border. A 100 by 30 button
    // gives a 98 by 28 rectangle at (1, 1).
    const Rect inside{1, 1, w - 2, h - 2};
    gdip::ClipToRect(graphics, ToRectF(inside));
    ImageHandle image = ImageFromBytes(image_);  // undecodable bytes give none
    Gdiplus::SizeF textSize(0, 0);
    // The whole caption is measured within the inside rectangle. If measuring yields nothing, the
    // size stays 0 by 0 and the layout places the image alone.
    if (const std::optional<Rect> measured =
            MeasureTextRange(graphics, text_, font_.get(), format_.get(), 0,
                             static_cast<int>(text_.size()), inside)) {
      textSize = Gdiplus::SizeF(measured->width, measured->height);
    }
    // Image and caption are placed over the full bounds according to imageLayout_, using the
    // offsets and gap_.
    ImageTextPlacement place =
        PlaceImageAndText(image.get(), imageLayout_, Rect{0, 0, w, h}, textSize,
                          static_cast<float>(offsetX_), static_cast<float>(offsetY_),
                          static_cast<float>(gap_));
    // The pressed look moves both rectangles by one pixel, so the content looks pushed in.
    if (state == kButtonPressed) {
      InflateRect(place.text, 1, 1, 0, 0);
      InflateRect(place.image, 1, 1, 0, 0);
    }
    // The content hook runs before the image and caption are drawn. Its answer decides only
    // whether the focus frame is drawn.
    const int content = OnDrawContent(context, state, place.text, place.image);
    if (image) gdip::DrawImage(graphics, image.get(), ToRectF(place.image));
    // The decoded image is dropped right after drawing; the next paint decodes image_ again.
    image.reset();
    if (!text_.empty()) {
      Argb colour = textColor_;
      if (autoContrast_) {
        const bool dark = BackgroundIsDark(Window(), bounds);
        // With auto contrast, the colour becomes white over a dark background and black otherwise,
        // keeping textColor_'s alpha byte. For example, 0xD2000000 over a dark area becomes white
        // at alpha 0xD2.
        colour = ArgbFromRgb(dark ? 0xFFFFFF : 0, static_cast<int>(textColor_ >> 24));
      }
      // Room past the measured width: Wine's GDI+ draws wider than it
      // measures and drops a last character that does not fit.
      Rect drawn = place.text;
      drawn.width += kCaptionDrawSlack;
      DrawTextWithEffect(graphics, drawn, text_, font_.get(), colour, format_.get(), effect_,
                         effectColor_);
    }
    gdip::ResetClip(graphics);
    // The frame appears only when the hook answered 0 and this button holds the host's keyboard
    // focus.
    if (content == 0 && KeyFocus(Host()) == this) {
      // Black at alpha 120, corner (2, 2), w - 5 by h - 6.
      DrawFrame(graphics, Rect{2, 2, w - 4, h - 5}, kFrameDashed);
    }
  });
}

// ---- caption ----

std::string ExButton::Text(std::optional<std::string> text) {
  // Text routes through TextWide with GBK conversion, so both setters share the change handling
  // and access-key registration.
  return GbkTextProperty(std::move(text), [this](std::optional<std::wstring> wide) {
    return TextWide(std::move(wide));
  });
}

std::wstring ExButton::TextWide(std::optional<std::wstring> text) {
  return ChangedProperty(*this, text_, std::move(text), [this] { RegisterAccessKey(); });
}

// ---- accessibility ----

std::wstring ExButton::AccName() const { return GivenNameOr(AccessibleNameOfCaption(text_)); }
std::wstring ExButton::AccKeyboardShortcut() const { return AccessibleShortcutOfCaption(text_); }
std::wstring ExButton::AccDefaultAction() const { return kPressAction; }

DWORD ExButton::AccState() const {
  // Adds the pressed flag to the base control's states while the mouse holds the button.
  return ExControl::AccState() | (HeldByMouse() ? STATE_SYSTEM_PRESSED : 0);
}

// ---- looks ----

Argb ExButton::TextColor(std::optional<Argb> argb) {
  // Like the look accessors below, this hands the member and the optional value to
  // RepaintingProperty. Paint reads these members on its next draw.
  return RepaintingProperty(*this, textColor_, argb);
}
int ExButton::Effect(std::optional<int> kind) { return RepaintingProperty(*this, effect_, kind); }
Argb ExButton::EffectColor(std::optional<Argb> argb) {
  return RepaintingProperty(*this, effectColor_, argb);
}
bool ExButton::Rounded(std::optional<bool> flag) {
  return RepaintingProperty(*this, rounded_, flag);
}
bool ExButton::AutoContrast(std::optional<bool> flag) {
  return RepaintingProperty(*this, autoContrast_, flag);
}
std::vector<std::uint8_t> ExButton::Image(std::optional<std::vector<std::uint8_t>> bytes) {
  // The bytes are moved in, and Paint decodes them on every draw.
  return RepaintingProperty(*this, image_, std::move(bytes));
}
int ExButton::ImageLayout(std::optional<int> kind) {
  return RepaintingProperty(*this, imageLayout_, kind);
}
int ExButton::LayoutOffsetX(std::optional<int> value) {
  return RepaintingProperty(*this, offsetX_, value);
}
int ExButton::LayoutOffsetY(std::optional<int> value) {
  return RepaintingProperty(*this, offsetY_, value);
}
int ExButton::ImageGap(std::optional<int> value) { return RepaintingProperty(*this, gap_, value); }

// ---- fonts and format ----

void ExButton::FreeFont() { font_.Free(); }
std::string ExButton::FontName(std::optional<std::string> name) {
  return font_.Name(std::move(name));
}
int ExButton::FontStyle(std::optional<int> style) { return font_.Style(style); }
float ExButton::FontSize(std::optional<int> pixels) { return font_.Size(pixels); }
Gdiplus::GpFont* ExButton::Font(std::optional<FontHandle> font) {
  // The given font handle is moved into font_, which was built with a Repaint callback.
  return font_.Take(std::move(font));
}

Gdiplus::GpStringFormat* ExButton::Format(std::optional<StringFormatHandle> format) {
  // Replacing the format repaints. Reading only returns the pointer, which format_ still owns.
  return RunOnWindowThread([&] {
    if (format) {
      format_ = std::move(*format);
      Repaint();
    }
    return format_.get();
  });
}

}  // namespace tandrel

/*
 * Implements the paint helpers that controls share. DrawTextWithEffect truncates the rectangle to
 * whole pixels, picks a halo colour through IsDarkColor when none is given, lets DrawHalo paint
 * the glow, then draws the text over it. BackgroundIsDark runs the same IsDarkColor test on nine
 * points sampled from the host's skin bitmap, or on the host's background colour when there is no
 * skin. PlaceImageAndText computes both rectangles from the sizes alone; its image overload only
 * reads the image's size and delegates. The remaining functions are thin wrappers over GDI+ and
 * window calls.
 */
#include "dui/controls/paint_routines.h"

#include <cmath>

#include "dui/core/control.h"
#include "dui/core/events.h"
#include "dui/core/host.h"

namespace tandrel {

namespace {

// Keeps the dark test strict: grey 0xC0C0C0 gives 0.299·192 + 0.587·192 + 0.114·192 = 192, which
// must not count as dark even after floating-point rounding.
constexpr double kTolerance = 1e-7;

// Rounds toward zero, so a negative coordinate moves right: -2.7 becomes -2.
float Truncate(float value) noexcept { return std::trunc(value); }

// Each field is truncated on its own; the width is not widened to make up for the fraction dropped
// from x.
Rect Truncated(const Rect& r) noexcept {
  return Rect{Truncate(r.x), Truncate(r.y), Truncate(r.width), Truncate(r.height)};
}

}  // namespace

// ---- fills and images ----

bool FillSolid(Gdiplus::GpGraphics* graphics, const Rect& rect, Argb colour) {
  SolidBrushHandle brush = gdip::CreateSolidBrush(colour);
  if (!brush) return false;
  // The filled area is one pixel narrower and shorter than the rectangle: a 10 x 10 rectangle
  // fills 9 x 9. Returns false when the brush cannot be made, otherwise the fill's own result.
  return gdip::FillRectangle(graphics, brush.get(),
                             Gdiplus::RectF(rect.x, rect.y, rect.width - 1, rect.height - 1));
}

bool SelectImageFrame(Gdiplus::GpImage* image, unsigned index) {
  return gdip::SelectTimeFrame(image, index);
}

ExControl* KeyFocus(const ExHost* host) noexcept {
  return host != nullptr ? host->KeyFocus() : nullptr;
}

WindowTimer StartTimer(HWND window, UINT_PTR id, UINT intervalMs) {
  return WindowTimer(window, id, intervalMs, nullptr);
}

// ---- dark or light ----

bool IsDarkColor(Argb colour) noexcept {
  // The alpha byte is ignored. 0xFF808080 weighs 128 and is dark; 0xFFFFFFFF weighs 255 and is
  // light.
  const double r = (colour >> 16) & 0xFFu;
  const double g = (colour >> 8) & 0xFFu;
  const double b = colour & 0xFFu;
  return 0.299 * r + 0.587 * g + 0.114 * b < 192.0 - kTolerance;
}

bool BackgroundIsDark(HWND window, const Rect& rect) {
  const ExHost* host = ExHost::FromWindow(window);
  if (host == nullptr) return false;
  Gdiplus::GpImage* skin = host->SkinImage();
  if (skin == nullptr) return IsDarkColor(ArgbFromRgb(host->BackgroundColor()));
  // Skins are decoded into bitmaps (ImageFromBytes copies them into one).
  auto* bitmap = static_cast<Gdiplus::GpBitmap*>(skin);
  int dark = 0;
  // A 3 x 3 grid at 20, 50 and 80 percent of the rectangle, truncated to whole skin pixels.
  for (float fy : {0.2f, 0.5f, 0.8f}) {
    for (float fx : {0.2f, 0.5f, 0.8f}) {
      const int x = static_cast<int>(rect.x + fx * rect.width);
      const int y = static_cast<int>(rect.y + fy * rect.height);
      // A point off the skin tells nothing either way.
      const std::optional<Argb> pixel = gdip::PixelAt(bitmap, x, y);
      if (pixel && IsDarkColor(*pixel)) ++dark;
    }
  }
  // Needs at least five dark points out of nine. Points off the skin count as light, so with four
  // dark points and five off the skin the result is false.
  return dark > 4;
}

// ---- text ----

Argb AutomaticHaloColor(Argb textColour) noexcept {
  return IsDarkColor(textColour) ? kHaloOnDarkText : kHaloOnLightText;
}

void DrawTextWithEffect(Gdiplus::GpGraphics* graphics, Rect rect, std::wstring_view text,
                        Gdiplus::GpFont* font, Argb colour, Gdiplus::GpStringFormat* format,
                        int effect, Argb effectColour) {
  if (graphics == nullptr || font == nullptr) return;
  if (effectColour == 0) effectColour = AutomaticHaloColor(colour);
  // Truncating once here makes the halo and the text start from the same whole-pixel origin.
  rect = Truncated(rect);
  // Any other effect value draws the text without a halo.
  if (effect == kEffectSoftHalo) {
    DrawHalo(graphics, rect, text, font, format, effectColour, 3.0f);
  } else if (effect == kEffectSharpHalo) {
    DrawHalo(graphics, rect, text, font, format, effectColour, 1.0f);
  }
  SolidBrushHandle brush = gdip::CreateSolidBrush(colour);
  if (!brush) return;
  gdip::DrawString(graphics, text, font, ToRectF(rect), format, brush.get());
}

void DrawHalo(Gdiplus::GpGraphics* graphics, const Rect& rect, std::wstring_view text,
              Gdiplus::GpFont* font, Gdiplus::GpStringFormat* format, Argb effectColour,
              float scale) {
  if (graphics == nullptr || font == nullptr || scale <= 0) return;
  // Drawn at the target's device resolution, so a scaled window's halo is as fine as at 96 DPI.
  const float device = gdip::WorldScale(graphics);
  // The 7-pixel margin holds the copies drawn at offsets 3 to 5. A 100-wide rectangle at device
  // scale 1.5 gives (100 + 7) × 1.5 = 160 pixels.
  const int w = static_cast<int>((rect.width + 7) * device);
  const int h = static_cast<int>((rect.height + 7) * device);
  if (w <= 0 || h <= 0) return;
  BitmapHandle large = gdip::CreateBitmap(w, h);
  GraphicsHandle largeGraphics = large ? gdip::GraphicsOnImage(large.get()) : GraphicsHandle();
  SolidBrushHandle brush = gdip::CreateSolidBrush(effectColour);
  if (!largeGraphics || !brush) return;
  gdip::SetDefaultQuality(largeGraphics.get());
  // The prepended scale lets the copies below use logical coordinates while they are rendered at
  // device resolution.
  if (device != 1.0f) gp::GdipScaleWorldTransform(largeGraphics.get(), device, device, Gdiplus::MatrixOrderPrepend);
  // Right, left, up and down of the centre, then the centre.
  static constexpr float kOffsets[5][2] = {{5, 4}, {3, 4}, {4, 3}, {4, 5}, {4, 4}};
  // Five copies form a plus shape: one pixel right, left, up and down of the centre at (4, 4),
  // then the centre itself.
  for (const auto& offset : kOffsets) {
    gdip::DrawString(largeGraphics.get(), text, font,
                     Gdiplus::RectF(offset[0], offset[1], rect.width, rect.height), format,
                     brush.get());
  }
  // The glow spreads over `scale` logical pixels at every DPI; the outline stays at device resolution.
  const float shrink = scale > 1.0f ? scale * device : scale;
  const int sw = static_cast<int>(static_cast<float>(w) / shrink);
  const int sh = static_cast<int>(static_cast<float>(h) / shrink);
  if (sw <= 0 || sh <= 0) return;
  BitmapHandle small = gdip::CreateBitmap(sw, sh);
  GraphicsHandle smallGraphics = small ? gdip::GraphicsOnImage(small.get()) : GraphicsHandle();
  if (!smallGraphics) return;
  gp::GdipSetSmoothingMode(smallGraphics.get(), Gdiplus::SmoothingModeAntiAlias);
  gdip::SetCompositingQuality(smallGraphics.get(), Gdiplus::CompositingQualityGammaCorrected);
  gdip::SetInterpolation(smallGraphics.get(), Gdiplus::InterpolationModeHighQualityBilinear);
  const auto fsw = static_cast<float>(sw);
  const auto fsh = static_cast<float>(sh);
  // Drawing the large bitmap into the small one with high-quality bilinear filtering is what blurs
  // the copies into a glow.
  gdip::DrawImagePart(smallGraphics.get(), large.get(), Gdiplus::RectF(0, 0, fsw, fsh),
                      Gdiplus::RectF(0, 0, static_cast<float>(w), static_cast<float>(h)));
  // Stretching back from (x - 4, y - 4) lines the centre copy, drawn at (4, 4), up with the text
  // that DrawTextWithEffect draws next.
  gdip::DrawImagePart(graphics, small.get(),
                      Gdiplus::RectF(rect.x - 4, rect.y - 4, rect.width + 7, rect.height + 7),
                      Gdiplus::RectF(0, 0, fsw, fsh));
}

std::optional<Rect> MeasureTextRange(Gdiplus::GpGraphics* graphics, std::wstring_view text,
                                     Gdiplus::GpFont* font, Gdiplus::GpStringFormat* format,
                                     int first, int length, const Rect& layout) {
  const std::vector<Gdiplus::RectF> bounds = gdip::MeasureRanges(
      graphics, text, font, ToRectF(layout), format, {Gdiplus::CharacterRange(first, length)});
  // Only one range is asked for, so any other count is treated as failure.
  if (bounds.size() != 1) return std::nullopt;
  const Gdiplus::RectF& b = bounds.front();
  return Rect{b.X, b.Y, b.Width, b.Height};
}

// ---- placing an image and a text ----

ImageTextPlacement PlaceImageAndText(int kind, const Rect& box, Gdiplus::SizeF imageSize,
                                     Gdiplus::SizeF textSize, float ox, float oy,
                                     float g) noexcept {
  const float X = box.x;
  const float Y = box.y;
  const float W = box.width;
  const float H = box.height;
  const float iw = imageSize.Width;
  const float ih = imageSize.Height;
  const float tw = textSize.Width;
  const float th = textSize.Height;
  Rect image{0, 0, iw, ih};
  // The text box is 2 pixels larger than the measured size in each direction.
  Rect text{0, 0, tw + 2, th + 2};
  // Centres a height vertically in the box, shifted by oy.
  auto middle = [&](float height) { return Y + oy + (H - height) / 2; };
  switch (kind) {
    case kImageRightOfText:
      // The image and text are centred as one group. With W 100, iw 16, g 4 and tw 40 the group is
      // 60 wide, so text.x = X + ox + 20 and image.x = trunc(text.x) + 44.
      text.x = X + ox + (W - (iw + g + tw)) / 2;
      text.y = middle(text.height);
      image.x = Truncate(text.x) + tw + g;
      image.y = middle(ih);
      break;
    case kImageAboveText:
      image.x = X + ox + (W - iw) / 2;
      image.y = Y + oy + (H - ih - g - th) / 2;
      text.x = ox + (W - tw) / 2;
      text.y = Truncate(image.y) + ih + g;
      break;
    case kImageBehindText:
      image.x = X + ox + (W - iw) / 2;
      image.y = middle(ih);
      text.x = ox + (W - tw) / 2;
      text.y = middle(text.height);
      break;
    case kImageAtLeftEdge:
      image.x = X + ox;
      image.y = middle(ih);
      text.x = Truncate(image.x) + iw + g;
      // The text takes the width left after the image, the gap and ox.
      text.width = W - iw - g - ox;
      text.y = middle(text.height);
      break;
    case kImageAtRightEdge:
      text.x = X + ox;
      text.width = W - iw - g - ox;
      text.y = middle(text.height);
      // The image follows the text's truncated width and the gap.
      image.x = Truncate(text.x) + Truncate(text.width) + g;
      image.y = middle(ih);
      break;
    case kImageAtTop:
      image.x = X + ox + (W - iw) / 2;
      image.y = Y + oy;
      text.x = X + ox + (W - tw) / 2;
      text.y = Truncate(image.y) + ih + g;
      // This kind widens the text box to tw + 5 instead of tw + 2.
      text.width = tw + 5;
      break;
    // Unknown kinds fall back to the image left of the text.
    case kImageLeftOfText:
    default:
      image.x = X + ox + (W - (iw + g + tw)) / 2;
      image.y = middle(ih);
      text.x = Truncate(image.x) + iw + g;
      text.y = middle(text.height);
      break;
  }
  // Truncation happens only here, after all positions are computed. Intermediate positions
  // truncate only the value they chain from.
  return ImageTextPlacement{Truncated(text), Truncated(image)};
}

ImageTextPlacement PlaceImageAndText(Gdiplus::GpImage* image, int kind, const Rect& box,
                                     Gdiplus::SizeF textSize, float offsetX, float offsetY,
                                     float gap) noexcept {
  const gdip::ImageSize size = gdip::SizeOf(image);
  return PlaceImageAndText(kind, box,
                           Gdiplus::SizeF(static_cast<float>(size.width),
                                          static_cast<float>(size.height)),
                           textSize, offsetX, offsetY, gap);
}

}  // namespace tandrel

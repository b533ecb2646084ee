/*
 * Turns image file bytes or an icon handle into a GDI+ image held by an ExPicture control, reads
 * its frame count and per-frame delays, and paints the current frame stretched, centred, as a
 * nine-part grid or at natural size. Load and CreateFromIcon first release the old image, store
 * the new one, then ReadFrames resets the frame counter and delay table that Paint uses. Paint
 * draws a frame, advances the 1-based currentFrame_ and, for images of two or more frames,
 * restarts a window timer whose WM_TIMER brings HandleEvent back to Paint. While transition_ is
 * not -1, timer ticks are ignored until EXM_TRANSITIONEND clears it.
 */
#include "dui/controls/picture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "base/text_conversion.h"
#include "dui/controls/paint_routines.h"
#include "dui/core/control_word.h"
#include "dui/core/gdiplus_services.h"

namespace tandrel {

namespace gp = Gdiplus::DllExports;

// --- image routines ----------------------------------------------------------

int ImageFrameCount(Gdiplus::GpImage* image) noexcept {
  // ReadFrames turns a count of 0 into 1 when an image exists, so a plain still image counts as
  // one frame.
  return static_cast<int>(gdip::TimeFrameCount(image));
}

// Asks for the size of the frame delay property, fetches the item and its trailing value into one
// buffer, then decodes the value as consecutive 4-byte integers. A null image, a failed call, a
// wrong type or a null value gives an empty vector, which ReadFrames replaces with the default
// delay.
std::vector<int> FrameDelays(Gdiplus::GpImage* image) {
  std::vector<int> delays;
  UINT size = 0;
  if (image == nullptr ||
      gp::GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size) != Gdiplus::Ok ||
      size < sizeof(Gdiplus::PropertyItem)) {
    return delays;
  }
  // The item's value follows it in the same block; keep the block aligned.
  auto block = std::make_unique<std::uint64_t[]>((size + 7) / 8);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(block.get());
  if (gp::GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item) != Gdiplus::Ok) return delays;
  // LONG is accepted only with a nonzero length, SLONG with any length; every other type leaves
  // the delays empty.
  const bool longs = item->type == PropertyTagTypeLong && item->length > 0;
  if ((!longs && item->type != PropertyTagTypeSLONG) || item->value == nullptr) return delays;
  const auto* bytes = static_cast<const std::uint8_t*>(item->value);
  // Counts the bytes from the value to the end of the buffer, so a length that claims more than
  // was copied is cut to what is there.
  const ULONG available = size - static_cast<ULONG>(bytes - reinterpret_cast<const std::uint8_t*>(item));
  const ULONG length = std::min<ULONG>(item->length, available);
  // Only whole 4-byte entries are read: a length of 10 gives two delays and drops the last 2
  // bytes.
  for (ULONG at = 0; at + 4 <= length; at += 4) {
    std::int32_t value = 0;
    // memcpy reads the integer from a byte pointer without needing 4-byte alignment.
    std::memcpy(&value, bytes + at, 4);
    delays.push_back(value);
  }
  return delays;
}

namespace {

// An icon's colour pixels as the section that holds them.
struct IconPixels {
  int width = 0;
  int height = 0;
  void* bits = nullptr;  // null for a monochrome icon
  int bitCount = 0;
  // Bytes per row including padding; rows are stepped by this, not by width times bytes per pixel.
  int stride = 0;
  // False when the DIB header has a positive height, meaning the first row in memory is the bottom
  // row.
  bool topDown = true;
};

// The colour bitmap's pixels: its own when it is a DIB section, else a copy
// in `section`. Empty when they cannot be had.
std::optional<IconPixels> ColourPixels(HBITMAP colour, GdiBitmap& section) {
  // First tries the bitmap as a DIB section, whose bits are read in place; otherwise copies it
  // with GetDIBits into a new top-down section owned by the caller's section, so pixels.bits stays
  // valid after return.
  IconPixels pixels;
  DIBSECTION dib{};
  // GetObjectW returns the full DIBSECTION size only for a DIB section; a device-dependent bitmap
  // fills just a BITMAP and has no bits pointer.
  if (GetObjectW(colour, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBits != nullptr) {
    pixels.width = dib.dsBm.bmWidth;
    pixels.height = dib.dsBm.bmHeight;
    pixels.bits = dib.dsBm.bmBits;
    pixels.bitCount = dib.dsBm.bmBitsPixel;
    pixels.stride = dib.dsBm.bmWidthBytes;
    pixels.topDown = dib.dsBmih.biHeight < 0;
    return pixels;
  }
  BITMAP plain{};
  if (GetObjectW(colour, sizeof(plain), &plain) == 0) return std::nullopt;
  pixels.width = plain.bmWidth;
  pixels.height = plain.bmHeight;
  // A 1- or 8-bit source is read back as 24-bit colour, which needs no colour table in format; a
  // 32-bit source stays 32 so HasAlpha can look at its alpha bytes.
  pixels.bitCount = std::max<int>(plain.bmBitsPixel, 24);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = pixels.width;
  format.bmiHeader.biHeight = -pixels.height;  // top-down
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = static_cast<WORD>(pixels.bitCount);
  format.bmiHeader.biCompression = BI_RGB;
  WindowDc screen(nullptr);
  section.reset(CreateDIBSection(screen.get(), &format, DIB_RGB_COLORS, &pixels.bits, nullptr, 0));
  if (!section || pixels.bits == nullptr ||
      GetDIBits(screen.get(), colour, 0, static_cast<UINT>(pixels.height), pixels.bits, &format, DIB_RGB_COLORS) ==
          0) {
    return std::nullopt;
  }
  // Rows are padded to 4 bytes: width 10 at 24 bits is 240 bits, (240 + 31) / 32 = 8 words, a
  // 32-byte stride.
  pixels.stride = ((pixels.width * pixels.bitCount + 31) / 32) * 4;
  return pixels;
}

// Whether any 32-bit pixel has alpha: an icon without it is drawn from its mask.
bool HasAlpha(const IconPixels& pixels) {
  // Monochrome icons have no bits and 24-bit pixels have no alpha byte, so both take the mask
  // path.
  if (pixels.bits == nullptr || pixels.bitCount != 32) return false;
  for (int y = 0; y < pixels.height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(pixels.bits) + static_cast<std::ptrdiff_t>(y) * pixels.stride;
    for (int x = 0; x < pixels.width; ++x) {
      // Byte 3 of each 4-byte BGRA pixel is alpha; one nonzero byte is enough to keep the icon's
      // own alpha.
      if (row[x * 4 + 3] != 0) return true;
    }
  }
  return false;
}

}  // namespace

// Picks one of two sources: an icon whose colour pixels carry alpha is wrapped over those pixels,
// any other goes through the GDI+ icon conversion, which uses the mask. The source is then drawn
// into a new bitmap of the icon's size, so the result holds its own pixels after colour, mask and
// section are released on return. Every failure returns an empty handle.
BitmapHandle IconToBitmap(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
  // GetIconInfo hands out copies of both bitmaps: ours to delete.
  GdiBitmap colour(info.hbmColor);
  GdiBitmap mask(info.hbmMask);

  GdiBitmap section;  // the colour as a DIB section, when it was not one
  IconPixels pixels;
  if (colour) {
    const std::optional<IconPixels> read = ColourPixels(colour.get(), section);
    if (!read) return {};
    pixels = *read;
  } else {
    // A monochrome icon: its mask holds the AND and the XOR halves.
    BITMAP plain{};
    if (!mask || GetObjectW(mask.get(), sizeof(plain), &plain) == 0) return {};
    pixels.width = plain.bmWidth;
    // The mask stacks the AND half over the XOR half, so a 32x64 mask gives a 32x32 icon.
    pixels.height = plain.bmHeight / 2;
  }
  const int width = pixels.width;
  const int height = pixels.height;
  // An icon with no width or height gives no bitmap rather than a zero-sized one.
  if (width <= 0 || height <= 0) return {};

  BitmapHandle source;
  if (HasAlpha(pixels)) {
    // A bottom-up section starts at its last row.
    auto* scan0 = static_cast<std::uint8_t*>(pixels.bits);
    int step = pixels.stride;
    if (!pixels.topDown) {
      // For height 16 and stride 64, scan0 starts 960 bytes in and each row steps back 64 bytes,
      // so rows are read top to bottom.
      scan0 += static_cast<std::ptrdiff_t>(height - 1) * pixels.stride;
      step = -pixels.stride;
    }
    source = gdip::BitmapOnPixels(width, height, step, scan0);
  } else {
    source = gdip::BitmapFromIcon(icon);
  }
  if (!source) return {};

  BitmapHandle result = gdip::CreateBitmap(width, height);
  if (!result) return {};
  GraphicsHandle graphics = gdip::GraphicsOnImage(result.get());
  if (!graphics) return {};
  gdip::SetInterpolation(graphics.get(), Gdiplus::InterpolationModeHighQualityBilinear);
  gdip::DrawImage(graphics.get(), source.get(),
                  Gdiplus::RectF(0, 0, static_cast<float>(width), static_cast<float>(height)));
  return result;
}

// --- creation -------------------------------------------------------------------

Gdiplus::GpImage* ExPicture::Picture() const noexcept {
  // The stream image wins when both are set; Load and CreateFromIcon release both first, so
  // normally only one is held.
  return streamImage_ ? streamImage_.get() : iconImage_.get();
}

void ExPicture::ReleaseImage() noexcept {
  // The image first: its stream and memory must outlive it.
  streamImage_.image.reset();
  streamImage_.stream.reset();
  streamImage_.block.reset();
  // The icon image depends on neither stream nor block, so its place in this order does not
  // matter.
  iconImage_.reset();
}

// Runs after every image change. A null image gives frameCount_ and currentFrame_ 0, which Paint
// treats as nothing to animate. Delays are never left empty, and with zeroDelayFix_ set every
// delay of 0 becomes kDefaultFrameDelay.
void ExPicture::ReadFrames() {
  Gdiplus::GpImage* image = Picture();
  frameCount_ = ImageFrameCount(image);
  if (frameCount_ == 0 && image != nullptr) frameCount_ = 1;
  currentFrame_ = frameCount_ > 0 ? 1 : 0;
  frameDelays_ = FrameDelays(image);
  if (frameDelays_.empty()) frameDelays_.push_back(kDefaultFrameDelay);
  if (zeroDelayFix_ != 0) std::replace(frameDelays_.begin(), frameDelays_.end(), 0, kDefaultFrameDelay);
}

void ExPicture::Load(std::span<const std::uint8_t> bytes) {
  ReleaseImage();
  // bytes_ is also what Image() returns, so it is kept even when GDI+ cannot read it.
  bytes_.assign(bytes.begin(), bytes.end());
  streamImage_ = ImageFromBytesKeepingStream(bytes_, false);
  ReadFrames();
}

ExControl* ExPicture::Create(ControlParent parent, int x, int y, int width, int height,
                             std::span<const std::uint8_t> bytes, const PictureOptions& options) {
  animate_ = options.animate.value_or(0);
  background_ = options.background.value_or(0);
  zeroDelayFix_ = options.zeroDelayFix.value_or(0);
  drawMode_ = options.drawMode.value_or(kPictureStretched);
  grid_ = options.grid.value_or(RECT{});
  border_ = options.border.value_or(0);
  // Load runs only after the options are stored because ReadFrames applies zeroDelayFix_ to the
  // delays.
  Load(bytes);
  // -1 means no transition, which lets WM_TIMER advance frames.
  transition_ = -1;
  return Attach(parent, {.bounds = MakeRect(x, y, width, height),
                         .kind = ControlKind::kPicture,
                         .visible = options.visible.value_or(1)});
}

ExControl* ExPicture::CreateFromIcon(ControlParent parent, int x, int y, int width, int height,
                                     HICON icon, const PictureOptions& options) {
  // An icon never animates; its delays are reset below to one default entry, whatever ReadFrames
  // found.
  animate_ = 0;
  zeroDelayFix_ = 0;
  background_ = options.background.value_or(0);
  drawMode_ = options.drawMode.value_or(kPictureStretched);
  grid_ = RECT{};
  border_ = options.border.value_or(0);
  ReleaseImage();
  bytes_.clear();
  iconImage_ = gdip::AsImage(IconToBitmap(icon));
  ReadFrames();
  frameDelays_.assign(1, kDefaultFrameDelay);
  transition_ = -1;
  return Attach(parent, {.bounds = MakeRect(x, y, width, height),
                         .kind = ControlKind::kPicture,
                         .visible = options.visible.value_or(1)});
}

// --- properties -------------------------------------------------------------------

int ExPicture::Animate(std::optional<int> flag) {
  // Runs on the window thread. Setting rewinds to frame 1, or 0 without frames, and repaints; with
  // animate_ 0 Paint keeps showing frame 1 and the next WM_TIMER stops the timer.
  return RunOnWindowThread([&] {
    if (flag) {
      animate_ = *flag;
      currentFrame_ = frameCount_ > 0 ? 1 : 0;
      Repaint();
    }
    return animate_;
  });
}

std::vector<std::uint8_t> ExPicture::Image(std::optional<std::span<const std::uint8_t>> bytes,
                                           std::optional<int> transitionKind,
                                           std::optional<int> steps, std::optional<int> interval,
                                           std::optional<int> repaint) {
  // Without bytes this only returns the stored copy. With repaint 0 the new image is loaded but
  // neither drawn nor transitioned, and transition_ stays -1 so frame timers keep working. Steps
  // default to 5 and interval to 60 ms.
  return RunOnWindowThread([&] {
    if (bytes) {
      const int kind = transitionKind.value_or(-1);
      TransitionKind(kind);
      Load(*bytes);
      const bool draw = repaint.value_or(1) != 0;
      // Only a transition that is really played ends (and clears this) again;
      // a kind kept without one would hold the animation forever.
      transition_ = draw ? kind : -1;
      if (draw) {
        if (kind != -1) ArmTransition(steps.value_or(5), interval.value_or(60));
        Repaint();
      }
    }
    return bytes_;
  });
}

Argb ExPicture::BackColor(std::optional<Argb> colour) {
  // Runs on the window thread; only a set repaints, and 0 turns the background fill off.
  return RunOnWindowThread([&] {
    if (colour) {
      background_ = *colour;
      Repaint();
    }
    return background_;
  });
}

// --- painting and animation ---------------------------------------------------------

void ExPicture::StopAnimationTimer() noexcept {
  animationTimer_.reset();
  scheduledDelay_ = 0;
}

void ExPicture::StartAnimationTimer(UINT milliseconds) {
  // Stopped first: the new timer has the same identifier as the old one.
  animationTimer_.reset();
  animationTimer_ = StartTimer(Window(), ControlWord<UINT_PTR>(this), milliseconds);
  // ScheduledDelay reports this only while animationTimer_ holds a timer.
  scheduledDelay_ = milliseconds;
}

// Draws in control-local coordinates with origin 0,0. Multi-frame images select currentFrame_ - 1
// as GDI+'s 0-based frame index.
void ExPicture::DrawPicture(Gdiplus::GpGraphics* graphics) {
  const Rect bounds = Bounds();
  const Rect whole{0, 0, bounds.width, bounds.height};
  if (background_ != 0) FillSolid(graphics, whole, background_);
  if (Gdiplus::GpImage* image = Picture()) {
    SelectImageFrame(image, static_cast<unsigned>(frameCount_ > 1 ? currentFrame_ - 1 : currentFrame_));
    // A grid with no width or height cannot split the image, so nine-grid mode then falls back to
    // the natural-size drawing.
    const bool gridEmpty = grid_.right <= grid_.left || grid_.bottom <= grid_.top;
    if (drawMode_ == kPictureStretched) {
      gdip::DrawImage(graphics, image, ToRectF(whole));
    } else if (drawMode_ == kPictureCentred) {
      DrawImageAt(graphics, image, whole, true);
    } else if (drawMode_ == kPictureNineGrid && !gridEmpty) {
      DrawNineSlice(graphics, image, whole, RectFromRECT(grid_));
    } else {
      DrawImageAt(graphics, image, whole, false);
    }
  }
  if (border_ != 0) DrawFrame(graphics, whole, border_, std::nullopt, 1.0f);
  // The focus mark is drawn last so it stays on top of image and border.
  if (KeyFocus(Host()) == this) DrawFrame(graphics, whole, kFrameDashed);
}

// Drawing and stepping go together: each paint shows currentFrame_ and then moves to the next, so
// any extra WM_PAINT also advances an animation.
void ExPicture::Paint() {
  if (Handle() == nullptr) return;
  // A disabled control draws nothing but still advances the counter; the wrap check on a later
  // paint brings it back to 1.
  if (Disabled() != 0) {
    ++currentFrame_;
    return;
  }
  // With animation off, frame 1 is always the one drawn.
  if (currentFrame_ != 0 && (currentFrame_ > frameCount_ || animate_ == 0)) currentFrame_ = 1;

  {
    PaintScope paint(*this);
    if (!paint) return;
    DrawPicture(paint.graphics());
  }
  // A still image needs no timer; its counter climbs past frameCount_ and is wrapped back at the
  // start of the next paint.
  if (frameCount_ < 2) {
    ++currentFrame_;
    return;
  }
  StopAnimationTimer();
  ++currentFrame_;
  if (currentFrame_ > frameCount_ || animate_ == 0) currentFrame_ = 1;
  // A multi-frame image with fewer delays than frames keeps its last delay.
  int delay = kDefaultFrameDelay;
  if (!frameDelays_.empty()) {
    const auto index = static_cast<std::size_t>(currentFrame_ - 1);
    // With delays {5, 8} and 4 frames, frames 3 and 4 both wait 8.
    delay = index < frameDelays_.size() ? frameDelays_[index] : frameDelays_.back();
  }
  // Delays are hundredths of a second: 10 becomes a 100 ms timer, and a negative delay becomes 0.
  StartAnimationTimer(static_cast<UINT>(std::max(delay, 0)) * 10);
}

// Returns -1 for every event.
LRESULT ExPicture::HandleEvent(const ControlEvent& event) {
  switch (event.code) {
    case WM_DESTROY:
      // Also a still picture: a timer left behind would name a dead control.
      StopAnimationTimer();
      if (animate_ != 0) {
        currentFrame_ = frameCount_ = animate_ = zeroDelayFix_ = 0;
      }
      ReleaseImage();
      frameDelays_.clear();
      bytes_.clear();
      break;
    case WM_TIMER:
      // While a transition plays, frame ticks are ignored but the timer is not stopped, so
      // animation resumes once EXM_TRANSITIONEND clears transition_.
      if (transition_ != -1) break;
      // A timer left running after animation was switched off, or with no frames, stops itself on
      // its next tick.
      if (animate_ == 0 || frameCount_ == 0) {
        StopAnimationTimer();
      } else {
        Paint();
      }
      break;
    case WM_PAINT:
    case EXM_SHOWN:
      Paint();
      break;
    case EXM_TRANSITIONEND:
      transition_ = -1;
      break;
    default:
      break;
  }
  return -1;
}

// The tooltip text is converted from GBK to a wide string for the fallback name.
std::wstring ExPicture::AccName() const { return GivenNameOr(GbkToWide(TooltipText())); }

}  // namespace tandrel

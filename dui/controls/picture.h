// ExPicture: shows one image, still or animated (multi-frame images play with
// their own frame delays), at natural size, stretched, centred or as a
// nine-part grid, over an optional solid background and under an optional
// frame. Made from image file bytes (anything GDI+ reads, icons included) or
// from a Windows icon handle.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dui/core/control.h"
#include "dui/core/drawing.h"
#include "dui/core/handles.h"
#include "dui/core/window_services.h"

namespace tandrel {

// Draw modes of a picture.
inline constexpr int kPictureNatural = 0;    // own size at the top-left corner
inline constexpr int kPictureStretched = 1;  // over the whole control
inline constexpr int kPictureCentred = 2;    // own size, centred
inline constexpr int kPictureNineGrid = 3;   // corners kept, edges and centre stretched

// Frame delay, in hundredths of a second, of images that give none.
inline constexpr int kDefaultFrameDelay = 10;

// Frames of the image along the time dimension; 0 when it has none.
[[nodiscard]] int ImageFrameCount(Gdiplus::GpImage* image) noexcept;
// The image's frame delays in hundredths of a second; empty when it gives none.
[[nodiscard]] std::vector<int> FrameDelays(Gdiplus::GpImage* image);
// A 32-bit ARGB bitmap of the icon's size. An icon with an alpha channel keeps
// it; one whose colour has no alpha at all takes its transparency from the mask.
[[nodiscard]] BitmapHandle IconToBitmap(HICON icon);

// The optional arguments of ExPicture::Create; an omitted one takes its default.
struct PictureOptions {
  std::optional<int> animate;         // 0
  std::optional<Argb> background;     // 0: none
  std::optional<int> zeroDelayFix;    // 0; 1: delays of 0 become 10
  std::optional<int> drawMode;        // kPictureStretched
  std::optional<RECT> grid;           // centre of the nine-part grid; empty
  std::optional<std::uint32_t> border;  // DrawFrame style, or an ARGB colour; 0 none
  std::optional<int> visible;         // 1
};

class ExPicture : public ExControl {
 public:
  ExPicture() = default;

  LRESULT HandleEvent(const ControlEvent& event) override;

  // Returns the handle, or null when the parent cannot take it. Bytes that
  // GDI+ cannot read leave the picture without an image.
  ExControl* Create(ControlParent parent, int x, int y, int width, int height,
                    std::span<const std::uint8_t> bytes, const PictureOptions& options = {});
  // The image is the icon as a bitmap (IconToBitmap); animate, zero delay fix
  // and grid of the options are not used.
  ExControl* CreateFromIcon(ControlParent parent, int x, int y, int width, int height, HICON icon,
                            const PictureOptions& options = {});
  // Setting restarts at the first frame and repaints.
  int Animate(std::optional<int> flag = {});
  // With bytes, exchanges the image (with a transition of that kind, steps
  // frames of interval ms, unless repaint is 0). Returns the image bytes.
  std::vector<std::uint8_t> Image(std::optional<std::span<const std::uint8_t>> bytes = {},
                                  std::optional<int> transitionKind = {},
                                  std::optional<int> steps = {}, std::optional<int> interval = {},
                                  std::optional<int> repaint = {});
  // 0xAARRGGBB, 0 = none; setting repaints.
  Argb BackColor(std::optional<Argb> colour = {});
  // Draws the current frame and schedules the next one of an animation.
  void Paint();

  // Accessible: a graphic named by its accessible name, else its tooltip.
  [[nodiscard]] LONG AccRole() const override { return ROLE_SYSTEM_GRAPHIC; }
  [[nodiscard]] std::wstring AccName() const override;

  // --- state, for tests and owners ---------------------------------------
  [[nodiscard]] Gdiplus::GpImage* Picture() const noexcept;
  [[nodiscard]] int CurrentImageFrame() const noexcept { return currentFrame_; }
  [[nodiscard]] int ImageFrames() const noexcept { return frameCount_; }
  [[nodiscard]] const std::vector<int>& Delays() const noexcept { return frameDelays_; }
  [[nodiscard]] int DrawMode() const noexcept { return drawMode_; }
  // Milliseconds of the animation timer started last; 0 when none runs.
  [[nodiscard]] UINT ScheduledDelay() const noexcept {
    return static_cast<bool>(animationTimer_) ? scheduledDelay_ : 0;
  }

 private:
  // Loads the bytes and derives frame count, first frame and delays.
  void Load(std::span<const std::uint8_t> bytes);
  // Frame count, first frame and delays of the image held.
  void ReadFrames();
  void ReleaseImage() noexcept;
  void StopAnimationTimer() noexcept;
  void StartAnimationTimer(UINT milliseconds);
  // The current frame over the background, under border and focus mark.
  void DrawPicture(Gdiplus::GpGraphics* graphics);

  std::vector<std::uint8_t> bytes_;
  StreamImage streamImage_;  // from bytes: the image keeps its stream and memory
  ImageHandle iconImage_;    // from an icon
  int animate_ = 0;
  std::uint32_t border_ = 0;
  int currentFrame_ = 0;
  int frameCount_ = 0;
  Argb background_ = 0;
  std::vector<int> frameDelays_;
  int drawMode_ = kPictureStretched;
  int zeroDelayFix_ = 0;
  RECT grid_{};
  int transition_ = -1;  // -1: no transition in progress
  WindowTimer animationTimer_;  // identifier: the handle
  UINT scheduledDelay_ = 0;
};

}  // namespace tandrel

// HostComposer: a host window's images and how they reach the screen. It owns
// the window-sized images (the composed image, the skin without controls and
// the image a skin cross-fade starts from), rebuilds the skin, composes dirty
// rectangles from the skin and the control images through the repaint queue,
// and presents the result: BitBlt to an ordinary window, UpdateLayeredWindow
// to a layered one.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "dui/core/drawing.h"
#include "dui/core/handles.h"
#include "dui/core/host_core.h"
#include "dui/core/repaint_queue.h"
#include "dui/core/surface.h"
#include "dui/core/window_services.h"

namespace tandrel {

class ExControl;
class HostCaption;

using BackgroundPainter =
    std::function<void(HWND window, Gdiplus::GpGraphics* graphics, int width, int height)>;

// How the skin is drawn; fixed when the window is attached.
struct SkinSettings {
  int alpha = -1;         // 0..255 layered; -1 not layered
  int imageMode = 0;      // 0 at (5, 5), 1 stretched, 2 centred
  int borderStyle = 7;    // 0 square, 1 none, else rounded
  int frameEdge = 1;      // fade the skin's edges into the background colour
  int blur = 0;           // DWM blur behind a layered window
  RECT nineGrid{};        // stretchable centre for border style 1
  HWND shareWindow = nullptr;  // take skin and colour from this window's host
};

class HostComposer {
 public:
  HostComposer(HostCore& core, HostCaption& caption) noexcept : core_(core), caption_(caption) {}

  // Attaching and detaching the window; Resize follows a new window size.
  bool Open(const SkinSettings& settings);
  void Close() noexcept;
  void Resize();

  // presentMode: 0 present at once, 1 cross-fade, other: no presentation.
  // A colour of CLR_INVALID (-1) counts as none.
  void RebuildSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                   std::optional<COLORREF> colour, int presentMode, bool quiet);
  // Recomposes a rectangle from the skin and the control images; with
  // present, pushes it to the screen.
  void Compose(const Rect& rect, bool present);
  void Present(std::optional<Rect> rect = {});
  // Pushes an image of the window's size to the layered window.
  void PushImage(HDC source);
  // Suspends or resumes composition, presentation and mouse input. On
  // resumption, moves that were refused meanwhile on this thread are composed.
  void SetSuspended(bool suspended);
  // A move this thread could not wait for: composed on resumption.
  void DeferMove(const Rect& from, const Rect& to);
  // The window region of an ordinary window (frame corners cut away).
  void ApplySkinRegion() const;
  // DWM blur behind the window: the normal rounded region, or an empty one.
  void ApplyBlur(bool emptyRegion);
  void ApplyBlurRect(int left, int top, int right, int bottom, int corner);
  // Timer procedure of the skin cross-fade (identifier: the host).
  static void CALLBACK CrossFadeTick(HWND window, UINT message, UINT_PTR id, DWORD time);

  void SetBackgroundPainter(BackgroundPainter routine) { backgroundPainter_ = std::move(routine); }
  void ShadowColor(COLORREF rgb) noexcept { shadowColor_ = rgb; }
  int BorderStyle(std::optional<int> style);

  [[nodiscard]] RepaintQueue& Queue() noexcept { return queue_; }
  [[nodiscard]] bool Suspended() const noexcept { return core_.suspended != 0; }
  [[nodiscard]] int Alpha() const noexcept { return settings_.alpha; }
  [[nodiscard]] int Blur() const noexcept { return settings_.blur; }
  [[nodiscard]] COLORREF BackgroundColor() const noexcept { return backgroundColor_; }
  [[nodiscard]] Gdiplus::GpImage* SkinImage() const noexcept { return skin_; }
  [[nodiscard]] HDC WindowDc() const noexcept { return windowDc_.get(); }
  [[nodiscard]] const Surface& Memory() const noexcept { return memory_; }
  [[nodiscard]] HDC BackgroundDc() const noexcept { return background_.dc(); }
  // 0xAARRGGBB (premultiplied, as composed) of the memory and background images.
  [[nodiscard]] std::uint32_t ComposedPixel(int x, int y) const noexcept;
  [[nodiscard]] std::uint32_t BackgroundPixel(int x, int y) const noexcept;
  [[nodiscard]] int FadeAlpha() const noexcept { return fadeAlpha_; }
  [[nodiscard]] int PushCount() const noexcept { return pushCount_; }

 private:
  bool MakeSurfaces();
  void ComposeList(ExControl* first, const Rect& dirty);
  void DrawTransition(ExControl* control);
  void SnapshotList(ExControl* first, bool quiet);
  void RedrawAtAlpha(float alpha);
  void CrossFadeStep();

  HostCore& core_;
  HostCaption& caption_;
  SkinSettings settings_;
  ::tandrel::WindowDc windowDc_;
  Surface memory_;      // the composed window image
  Surface background_;  // the skin without controls
  Surface fade_;        // the image before a skin change, during the cross-fade
  ImageHandle ownSkin_;              // the skin this host made itself
  Gdiplus::GpImage* skin_ = nullptr;  // ownSkin_'s, or the share window's
  RegionHandle clip_;   // inside the frame: controls never draw over it
  COLORREF backgroundColor_ = 0;
  COLORREF shadowColor_ = 0;
  int fadeAlpha_ = 0;
  WindowTimer fadeTimer_;
  int pushCount_ = 0;
  std::vector<Rect> deferred_;  // refused moves of this thread, composed on resume
  RepaintQueue queue_;
  BackgroundPainter backgroundPainter_;
};

}  // namespace tandrel

// HostComposer: a host window's images and how they reach the screen. It owns
// the window-sized images (the composed image, the skin without controls and
// the image a skin cross-fade starts from), rebuilds the skin (host_skin.cpp),
// composes dirty rectangles from the skin and the control images through its
// repaint queue, and presents the result: BitBlt to an ordinary window,
// UpdateLayeredWindow to a layered one.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "dui/core/dpi_scale.h"
#include "dui/core/drawing.h"
#include "dui/core/handles.h"
#include "dui/core/host_core.h"
#include "dui/core/repaint_queue.h"
#include "dui/core/surface.h"
#include "dui/core/window_services.h"

namespace tandrel {

class ExControl;
struct ControlView;

// Copies of the skin drawn for other DPIs, by artwork scale (PNG bytes).
using ScaledSkins = ScaledImages;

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

// What the composer asks of the rest of the host.
struct ComposerLinks {
  // Lays the caption out for the window's size; called before the skin snapshot.
  std::function<void()> layoutCaption;
  // Timer procedure of the composer's timers: it hands their identifier to OnTimer.
  TIMERPROC timerProc = nullptr;
};

class HostComposer {
 public:
  HostComposer(HostCore& core, ComposerLinks links);
  HostComposer(const HostComposer&) = delete;
  HostComposer& operator=(const HostComposer&) = delete;

  // Attaching and detaching the window; Resize follows a new window size.
  bool Open(const SkinSettings& settings);
  void Close() noexcept;
  void Resize();

  // presentMode: 0 present at once, 1 cross-fade, other: no presentation.
  // A colour of CLR_INVALID (-1) counts as none.
  void RebuildSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                   std::optional<COLORREF> colour, int presentMode, bool quiet);
  // Queues a dirty rectangle: mode 0 appends, 1 composes at once, 2 puts it
  // first. A rectangle that arrives while a flush runs (a handler called
  // during composition asks for a repaint) joins the running flush. What is
  // composed reaches the screen at the screen's pace: a change after a quiet
  // frame at once, further changes within the frame together when it ends.
  void Redraw(const Rect& rect, int mode);
  // Recomposes a rectangle from the skin and the control images; with
  // present, pushes it to the screen.
  void Compose(const Rect& rect, bool present);
  void Present(std::optional<Rect> rect = {});
  // Pushes an image of the window's size to the layered window.
  void PushImage(HDC source);
  // A move this thread could not wait for while suspended: composed on resumption.
  void DeferMove(const Rect& from, const Rect& to);
  // The window region of an ordinary window (frame corners cut away).
  void ApplySkinRegion() const;
  // DWM blur behind the window: the normal rounded region, or an empty one.
  void ApplyBlur(bool emptyRegion);
  void ApplyBlurRect(int left, int top, int right, int bottom, int corner);
  // A tick of one of the composer's timers; false when the identifier is none of them.
  bool OnTimer(UINT_PTR id);

  // The skin copies the window draws at other DPIs; a new 1x skin without
  // copies (RebuildSkin with bytes) needs SetScaledSkins({}) first.
  void SetScaledSkins(ScaledSkins skins);
  // Reloads the skin copy of the window's DPI (the DPI changed).
  void LoadSkinImage();
  // Skin image pixels per logical unit: 1, or the scale of the copy drawn.
  [[nodiscard]] double SkinFactor() const noexcept { return skinFactor_; }

  void SetBackgroundPainter(BackgroundPainter routine) { backgroundPainter_ = std::move(routine); }
  void ShadowColor(COLORREF rgb) noexcept { shadowColor_ = rgb; }
  int BorderStyle(std::optional<int> style);

  [[nodiscard]] int Alpha() const noexcept { return settings_.alpha; }
  [[nodiscard]] int Blur() const noexcept { return settings_.blur; }
  [[nodiscard]] COLORREF BackgroundColor() const noexcept { return backgroundColor_; }
  [[nodiscard]] Gdiplus::GpImage* SkinImage() const noexcept { return skin_; }
  [[nodiscard]] HDC WindowDc() const noexcept { return windowDc_.get(); }
  [[nodiscard]] const Surface& Memory() const noexcept { return memory_; }
  [[nodiscard]] const Surface& Background() const noexcept { return background_; }
  [[nodiscard]] const RepaintQueue& Queue() const noexcept { return queue_; }
  // A flush is composing the queue.
  [[nodiscard]] bool Flushing() const noexcept { return flushing_; }
  // Composed changes wait for the end of the frame to be presented.
  [[nodiscard]] bool PresentationDue() const noexcept { return unpresented_.has_value(); }
  [[nodiscard]] int FadeAlpha() const noexcept { return fadeAlpha_; }
  // Whole-window pushes to a layered window so far.
  [[nodiscard]] int PushCount() const noexcept { return pushCount_; }

 private:
  // A logical area in device pixels (grown to whole ones); as is at 96 DPI.
  [[nodiscard]] Rect DeviceArea(const Rect& logical) const noexcept;
  // Where a control's image goes on the window image: its bounds at 96 DPI,
  // else its own pixel size at the device pixel of its corner.
  [[nodiscard]] Rect Placement(const Rect& bounds, Gdiplus::GpImage* image) const noexcept;
  bool MakeSurfaces();
  void Flush();
  // The area is composed; it reaches the screen now or at the end of the frame.
  void Composed(const Rect& rect);
  void PresentFrame();
  void ComposeDeferred();
  void ComposeList(ExControl* first, const Rect& dirty);
  void DrawTransition(ExControl* control, const ControlView& view);
  // The steps of RebuildSkin.
  void TakeSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                std::optional<COLORREF> colour);
  // Returns the frame clip it leaves on the graphics (none for border style 1).
  RegionHandle DrawSkin();
  // Where the skin goes in image mode 0: at (5, 5) in its logical size.
  [[nodiscard]] Rect SkinPlacement(float imageWidth, float imageHeight) const noexcept;
  // A logical length of the frame in device pixels.
  [[nodiscard]] int Px(int logical) const noexcept { return core_.scale.ToDevice(logical); }
  void DrawFrame();
  void DrawShadow();
  void SnapshotControls(bool quiet);
  void SnapshotList(ExControl* first, bool quiet);
  void RedrawAtAlpha(float alpha);
  void StartCrossFade();
  void CrossFadeStep();

  HostCore& core_;
  ComposerLinks links_;
  SkinSettings settings_;
  ::tandrel::WindowDc windowDc_;
  Surface memory_;      // the composed window image
  Surface background_;  // the skin without controls
  Surface fade_;        // the image before a skin change, during the cross-fade
  ImageHandle ownSkin_;              // the skin this host made itself
  Gdiplus::GpImage* skin_ = nullptr;  // ownSkin_'s, or the share window's
  std::vector<std::uint8_t> skinBytes_;  // the 1x skin the window was given
  ScaledSkins scaledSkins_;
  double skinFactor_ = 1.0;
  RegionHandle clip_;   // inside the frame: controls never draw over it
  COLORREF backgroundColor_ = 0;
  COLORREF shadowColor_ = 0;
  int pushCount_ = 0;
  std::vector<Rect> deferred_;  // refused moves of this thread, composed on resume
  // The skin cross-fade (identifier: the host); the host stays suspended meanwhile.
  int fadeAlpha_ = 0;
  WindowTimer fadeTimer_;
  UINT_PTR fadeId_ = 0;
  std::optional<SuspendScope> fadeHold_;
  // The dirty rectangles and their presentation, at most once a frame.
  RepaintQueue queue_;
  bool flushing_ = false;            // guards against re-entry, not other threads
  std::optional<Rect> unpresented_;  // the union of what is composed but not yet shown
  ULONGLONG lastPresent_ = 0;        // GetTickCount64 of the last presentation
  WindowTimer frameTimer_;           // armed while a presentation is due
  BackgroundPainter backgroundPainter_;
};

}  // namespace tandrel

// The composer's skin: rebuilding the background image in its steps (the
// skin itself, the frame, the shadow), the window region, the DWM blur and
// the cross-fade from the old skin to the new one.
#include <algorithm>
#include <cmath>
#include <utility>

#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/host_composer.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

// The window's area inside the transparent margin the shadow is drawn in.
Rect Inner(int width, int height, int margin) noexcept {
  // For 400x300 with margin 5 this gives 5,5,390,290.
  const auto m = static_cast<float>(margin);
  return Rect{m, m, static_cast<float>(width) - 2 * m, static_cast<float>(height) - 2 * m};
}

}  // namespace

void HostComposer::ApplySkinRegion() const {
  // The same region as the unscaled host, with its offsets scaled by Px.
  tandrel::ApplyWindowRegion(core_.window, core_.width, core_.height, Px(6), Px(5),
                             settings_.borderStyle != 0, true);
}

void HostComposer::RebuildSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                               std::optional<COLORREF> colour, int presentMode, bool quiet) {
  Gdiplus::GpGraphics* g = memory_.graphics();
  // Without graphics nothing is rebuilt.
  if (g == nullptr) return;
  const int w = core_.width;
  const int h = core_.height;
  const bool layered = settings_.alpha != -1;
  {
    // Composing and presenting are held off while memory_ is half drawn.
    const SuspendScope hold(core_.suspension);
    TakeSkin(imageBytes, colour);
    // The cross-fade starts from the image shown now.
    if (presentMode == 1 && layered && MakeSurface(fade_, windowDc_.get(), w, h, false)) {
      BitBlt(fade_.dc(), 0, 0, w, h, memory_.dc(), 0, 0, SRCCOPY);
    }
    // The returned clip stays alive through the painter. DrawFrame resets the graphics clip
    // afterwards.
    RegionHandle frameClip = DrawSkin();
    if (backgroundPainter_) backgroundPainter_(core_.window, g, w, h);
    if (settings_.borderStyle != 1) {
      DrawFrame();
      frameClip.reset();
      if (!layered) {
        ApplySkinRegion();
      } else if (HasAnyFlag(core_.style, CaptionStyle::kShadow)) {
        DrawShadow();
      }
    }
    gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
    // background_ receives the finished backdrop that Compose restores from.
    BitBlt(background_.dc(), 0, 0, w, h, memory_.dc(), 0, 0, SRCCOPY);
    clip_.reset();
    // The controls' clip lies one step inside the frame.
    if (settings_.borderStyle != 1) clip_ = RoundRectGpRegion(w, h, Px(7), Px(3), settings_.borderStyle != 0);
    if (links_.layoutCaption) links_.layoutCaption();
    SnapshotControls(quiet);
  }  // resuming composes the moves refused meanwhile

  if (settings_.blur != 0 && layered) ApplyBlur(false);
  if (presentMode == 0) {
    Present();
  } else if (presentMode == 1) {
    StartCrossFade();
  }
}

void HostComposer::TakeSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                            std::optional<COLORREF> colour) {
  HWND shareWindow = settings_.shareWindow;
  // A host that names its own window loads its own skin below.
  ExHost* share = shareWindow != nullptr && IsWindow(shareWindow) ? ExHost::FromWindow(shareWindow)
                                                                  : nullptr;
  if (share != nullptr && share->Window() != core_.window) {
    // The shared skin is a borrowed pointer, so the owned copy goes. The DPI factor and colour
    // follow the sharing window, and imageBytes and colour are ignored.
    ownSkin_.reset();
    skin_ = share->SkinImage();
    skinFactor_ = share->Composer().SkinFactor();
    backgroundColor_ = share->BackgroundColor();
    return;
  }
  if (imageBytes) {
    // The bytes are kept in skinBytes_ as the source that LoadSkinImage chooses from.
    skinBytes_.assign(imageBytes->begin(), imageBytes->end());
    LoadSkinImage();
    // The colour of the 1x skin, whichever copy the DPI draws.
    if (skin_ != nullptr && skinFactor_ != 1.0) {
      ImageHandle base = ImageFromBytes(skinBytes_);
      if (base) backgroundColor_ = AverageColor(windowDc_.get(), base.get());
    } else if (skin_ != nullptr) {
      backgroundColor_ = AverageColor(windowDc_.get(), skin_);
    }
  }
  if (colour && *colour != CLR_INVALID) backgroundColor_ = *colour;
}

void HostComposer::LoadSkinImage() {
  const ChosenArtwork chosen = ChooseArtwork(skinBytes_, scaledSkins_, core_.scale.Artwork());
  // The factor records which scale the drawn copy was made for.
  skinFactor_ = ArtworkFactor(chosen.scale);
  ownSkin_ = ImageFromBytes(chosen.bytes);
  skin_ = ownSkin_.get();
}

void HostComposer::SetScaledSkins(ScaledSkins skins) { scaledSkins_ = std::move(skins); }

Rect HostComposer::SkinPlacement(float iw, float ih) const noexcept {
  const DpiScale& scale = core_.scale;
  // At the identity scale the skin sits at 5,5 in its own pixels and the factor is not used.
  if (scale.IsIdentity()) return Rect{5, 5, iw, ih};
  // The skin's logical size at the window's DPI, from the copy's own scale.
  const double lw = iw / skinFactor_;
  const double lh = ih / skinFactor_;
  const RECT d = scale.ToDevice(Rect{5, 5, static_cast<float>(lw), static_cast<float>(lh)});
  return Rect{static_cast<float>(d.left), static_cast<float>(d.top), static_cast<float>(d.right - d.left),
              static_cast<float>(d.bottom - d.top)};
}

RegionHandle HostComposer::DrawSkin() {
  Gdiplus::GpGraphics* g = memory_.graphics();
  const auto fw = static_cast<float>(core_.width);
  const auto fh = static_cast<float>(core_.height);
  const bool layered = settings_.alpha != -1;
  Gdiplus::GpImage* skin = skin_;
  gdip::ResetClip(g);
  gdip::Clear(g, 0);
  if (settings_.borderStyle == 1) {
    // Style 1 uses no frame clip and returns none.
    if (skin == nullptr) return {};
    const RECT& n = settings_.nineGrid;
    if (IsRectEmpty(&n)) {
      DrawImageAt(g, skin, Rect{0, 0, fw, fh}, false);
    } else {
      DrawNineSlice(g, skin, Rect{0, 0, fw, fh},
                    Rect{static_cast<float>(n.left), static_cast<float>(n.top),
                         static_cast<float>(n.right - n.left), static_cast<float>(n.bottom - n.top)});
    }
    return {};
  }
  // The skin stays inside the frame; the painter after it does too.
  RegionHandle frameClip = RoundRectGpRegion(core_.width, core_.height, Px(6), Px(4), settings_.borderStyle != 0);
  if (frameClip) gdip::ClipToRegion(g, frameClip.get());
  if (skin == nullptr) {
    // Without a skin the colour is drawn at the window's alpha, or opaque.
    gdip::Clear(g, ArgbFromRgb(backgroundColor_, layered ? settings_.alpha : 255));
    return frameClip;
  }
  gdip::Clear(g, ArgbFromRgb(backgroundColor_, 255));
  const auto iw = static_cast<float>(ImageWidth(skin));
  const auto ih = static_cast<float>(ImageHeight(skin));
  if (settings_.imageMode == 1) {
    gdip::DrawImage(g, skin, ToRectF(Inner(core_.width, core_.height, Px(5))));
  } else if (settings_.imageMode == 2) {
    Rect placed{0, 0, fw, fh};
    DrawImageAt(g, skin, placed, true);
    if (settings_.frameEdge != 0) {
      // The image's own rectangle, centred as DrawImageAt places it, grown left and up.
      Rect edges{std::round((fw - iw) / 2) - 1, std::round((fh - ih) / 2) - 1, iw + 1, ih + 1};
      EdgeFade(g, edges, backgroundColor_, std::nullopt, true, true, true, true);
    }
  } else {
    const Rect placed = SkinPlacement(iw, ih);
    // A matching size means the copy fits this DPI, so it is drawn unscaled. Otherwise it is
    // resampled bicubically and the quality is set back afterwards.
    if (placed.width == iw && placed.height == ih) {
      DrawImageAt(g, skin, placed, false);
    } else {
      // No copy at this DPI: the nearest one resized.
      gdip::SetInterpolation(g, Gdiplus::InterpolationModeHighQualityBicubic);
      gdip::DrawImage(g, skin, ToRectF(placed));
      gdip::SetDefaultQuality(g);
    }
    if (settings_.frameEdge != 0) {
      Rect edges{0, 0, placed.width, placed.height};
      EdgeFade(g, edges, backgroundColor_, std::nullopt, false, false, true, true);
    }
  }
  // A layered window redraws skin and colour at its alpha.
  if (layered) RedrawAtAlpha(static_cast<float>(settings_.alpha));
  return frameClip;
}

void HostComposer::DrawFrame() {
  Gdiplus::GpGraphics* g = memory_.graphics();
  const auto fw = static_cast<float>(core_.width);
  const auto fh = static_cast<float>(core_.height);
  const auto six = static_cast<float>(Px(6));
  const auto seven = static_cast<float>(Px(7));
  // One device pixel apart, each line one device pixel wide.
  const Rect outer{six, six, fw - 2 * six, fh - 2 * six};
  const Rect inside{six + 1, six + 1, fw - 2 * six - 2, fh - 2 * six - 2};
  const Argb grey = ArgbFromRgb(0x606060, 204);
  const Argb white = ArgbFromRgb(0xFFFFFF, 102);
  if (settings_.borderStyle == 0) {
    for (const auto& [rect, colour] : {std::pair{outer, grey}, std::pair{inside, white}}) {
      PenHandle pen = MakePen(g, colour);
      gdip::DrawRectangle(g, pen.get(), Gdiplus::RectF(rect.x, rect.y, rect.width - 1, rect.height - 1));
    }
  } else {
    DrawRoundedOutline(g, outer, seven, grey);
    DrawRoundedOutline(g, inside, seven - 1, white);
  }
  gdip::ResetClip(g);
}

void HostComposer::DrawShadow() {
  static constexpr int kAlphas[] = {45, 25, 10, 5};
  static constexpr float kRound[] = {10, 12, 15, 18};
  static constexpr float kSquare[] = {1, 4, 7, 11};
  const Rect inner = Inner(core_.width, core_.height, Px(5));
  // Four rings at 96 DPI, as many device pixels as four logical ones otherwise.
  const int rings = Px(4);
  const auto f = static_cast<float>(core_.scale.Factor());
  for (int r = 0; r < rings; ++r) {
    const int i = r * 4 / rings;
    const auto grow = static_cast<float>(r);
    const Rect ring{inner.x - grow, inner.y - grow, inner.width + 2 * grow, inner.height + 2 * grow};
    // The corner sizes are logical and are scaled by the DPI factor.
    DrawRoundedOutline(memory_.graphics(), ring, (settings_.borderStyle == 0 ? kSquare[i] : kRound[i]) * f,
                       ArgbFromRgb(shadowColor_, kAlphas[i]));
  }
}

// --- DWM blur -----------------------------------------------------------

void HostComposer::ApplyBlurRect(int left, int top, int right, int bottom, int corner) {
  if (ToolkitWindowsMajorVersion() != 6 || settings_.borderStyle == 1 || settings_.alpha == -1) {
    return;
  }
  // BlurBehind checks that composition is on; the region stays ours.
  GdiRegion region(CreateRoundRectRgn(left, top, right, bottom, corner, corner));
  BlurBehind(core_.window, region.get());
}

void HostComposer::ApplyBlur(bool emptyRegion) {
  if (emptyRegion) {
    ApplyBlurRect(0, 0, 0, 0, 0);
  } else {
    ApplyBlurRect(Px(6), Px(6), core_.width - Px(5), core_.height - Px(5), Px(6));
  }
}

// --- skin cross-fade ----------------------------------------------------

void HostComposer::StartCrossFade() {
  // Nothing else composes or presents until the fade is over.
  if (!fadeHold_) fadeHold_.emplace(core_.suspension);
  fadeAlpha_ = 0;
  // The timer id is the host's pointer.
  fadeId_ = reinterpret_cast<UINT_PTR>(ExHost::FromWindow(core_.window));
  fadeTimer_ = WindowTimer(core_.window, fadeId_, 50, links_.timerProc);
}

void HostComposer::CrossFadeStep() {
  const bool layered = settings_.alpha != -1;
  HDC target = windowDc_.get();
  // A layered window pushes fade_ as it is before this step's blend, so each push shows the
  // previous step. A non-layered window is blended onto the window DC directly.
  if (layered) {
    target = fade_.dc();
    if (target != nullptr) PushImage(target);
  }
  // Steps of 51 reach 255 after five ticks, about 250 ms at 50 ms each.
  fadeAlpha_ = std::min(fadeAlpha_ + 51, 255);
  if (target != nullptr) {
    BlendOnto(target, RECT{0, 0, core_.width, core_.height}, memory_.dc(), POINT{0, 0},
              static_cast<BYTE>(fadeAlpha_), false);
  }
  // At full alpha the timer stops and the fade surface is freed. A layered window gets a last push
  // of memory_ before the hold ends and composing resumes.
  if (fadeAlpha_ >= 255) {
    fadeTimer_.reset();
    fade_.Release();
    if (layered) PushImage(memory_.dc());
    fadeHold_.reset();
  }
}

}  // namespace tandrel

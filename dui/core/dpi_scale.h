// Logical units (1/96 inch) against a window's device pixels.
//
// Every layout number of the toolkit is logical; a DpiScale turns it into
// device pixels for one DPI. The one rounding rule: a logical value v lands
// on device pixel floor(v * dpi / 96 + 0.5). Rectangles convert their edges,
// never their sizes, so two rectangles that share a logical edge share the
// device edge too and adjacent controls tile without gaps or overlap. A size
// converts as a rectangle at the origin would.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "dui/core/drawing.h"

namespace tandrel {

struct LogicalPoint {
  float x = 0;
  float y = 0;
};

struct LogicalSize {
  float width = 0;
  float height = 0;
};

// The artwork scales the asset generator draws.
enum class ArtworkScale { k100 = 100, k150 = 150, k200 = 200 };

class DpiScale {
 public:
  static constexpr int kBaseDpi = 96;

  constexpr DpiScale() noexcept = default;
  // A DPI of 0 or below (a failed query) counts as 96.
  explicit constexpr DpiScale(int dpi) noexcept : dpi_(dpi > 0 ? dpi : kBaseDpi) {}

  [[nodiscard]] constexpr int Dpi() const noexcept { return dpi_; }
  [[nodiscard]] constexpr double Factor() const noexcept { return static_cast<double>(dpi_) / kBaseDpi; }
  [[nodiscard]] constexpr bool IsIdentity() const noexcept { return dpi_ == kBaseDpi; }

  // The device pixel (or edge) of a logical coordinate.
  [[nodiscard]] int ToDevice(double logical) const noexcept;
  [[nodiscard]] POINT ToDevice(LogicalPoint point) const noexcept;
  [[nodiscard]] SIZE ToDevice(LogicalSize size) const noexcept;
  // Edges: (round(x f), round(y f), round((x + w) f), round((y + h) f)).
  [[nodiscard]] RECT ToDevice(const Rect& rect) const noexcept;

  // Exact inverses, unrounded: mouse positions and device rectangles back in
  // the units hit testing and layout use.
  [[nodiscard]] float ToLogical(int device) const noexcept;
  [[nodiscard]] LogicalPoint ToLogical(POINT point) const noexcept;
  [[nodiscard]] LogicalSize ToLogical(SIZE size) const noexcept;
  [[nodiscard]] Rect ToLogical(const RECT& rect) const noexcept;

  // The logical unit whose device pixels, by the rounding rule, hold this
  // device pixel: where a mouse word lands. A rounded or cut inverse would
  // give some controls' edge pixels to their neighbours.
  [[nodiscard]] int LogicalUnitOf(int device) const noexcept;

  // The one pair of point conversions the toolkit uses between a window's
  // device pixels and its logical units: a logical point lands on the device
  // pixel of the rounding rule, and a device pixel (a mouse word, the
  // cursor, a screen reader's point) on the logical unit that holds it.
  [[nodiscard]] POINT DevicePointOf(LogicalPoint logical) const noexcept { return ToDevice(logical); }
  [[nodiscard]] POINT LogicalPointOf(POINT device) const noexcept {
    return POINT{LogicalUnitOf(device.x), LogicalUnitOf(device.y)};
  }
  // Every device pixel a logical rectangle touches, grown to whole pixels
  // (floor of the left and top, ceiling of the right and bottom): what must
  // be composed again when it changes, since a control's image may reach a
  // pixel past its rounded edge.
  [[nodiscard]] RECT DeviceAreaTouched(const Rect& logical) const noexcept;

  // A GDI+ font size (em size in pixels or points): scaled, not rounded.
  [[nodiscard]] float FontSize(float logicalSize) const noexcept;
  // A LOGFONT height: the magnitude rounds by the rule above, the sign (cell
  // or character height) stays.
  [[nodiscard]] int FontHeight(int logicalHeight) const noexcept;

  // The artwork to draw from: the smallest generated scale at or above the
  // factor, else the largest (which then is scaled up).
  [[nodiscard]] ArtworkScale Artwork() const noexcept;
  // How much the chosen artwork is resized when drawn: factor / artwork
  // factor; 1 when the artwork fits exactly.
  [[nodiscard]] double ArtworkResample() const noexcept;

  friend constexpr bool operator==(DpiScale, DpiScale) noexcept = default;

 private:
  int dpi_ = kBaseDpi;
};

[[nodiscard]] constexpr double ArtworkFactor(ArtworkScale scale) noexcept {
  return static_cast<int>(scale) / 100.0;
}
// The file-name suffix of generated artwork: "", "@1.5x" or "@2x" before ".png".
[[nodiscard]] const wchar_t* ArtworkSuffix(ArtworkScale scale) noexcept;

// Copies of an image drawn for other DPIs, by artwork scale (image file bytes).
using ScaledImages = std::vector<std::pair<ArtworkScale, std::vector<std::uint8_t>>>;

// The image to draw at `wanted`: its copy for that scale when there is one,
// else the 1x image, which is then resized.
struct ChosenArtwork {
  std::span<const std::uint8_t> bytes;
  ArtworkScale scale = ArtworkScale::k100;
};
[[nodiscard]] ChosenArtwork ChooseArtwork(std::span<const std::uint8_t> image, const ScaledImages& copies,
                                          ArtworkScale wanted) noexcept;

// ---- the DPI a window is shown at ----

// Declares the process DPI-aware when its manifest has not: per monitor v2
// where the system has it, else system awareness. True when either call took.
bool DeclareDpiAwareness() noexcept;

// GetDpiForWindow when user32 has it (Windows 10 1607 and later, Wine);
// empty when the function is missing or answers 0.
[[nodiscard]] std::optional<int> DpiFromWindowApi(HWND window) noexcept;
// LOGPIXELSX of the window's DC (the screen's for a null window): the system
// DPI, which older systems have in place of a per-window DPI.
[[nodiscard]] int DpiFromDeviceCaps(HWND window) noexcept;
// The DPI of the monitor that holds a screen point (GetDpiForMonitor where
// the system has it), else the system DPI; 96 when nothing answers.
[[nodiscard]] int QueryPointDpi(POINT screen) noexcept;
// The first of the two that answers; 96 when neither does.
[[nodiscard]] int QueryWindowDpi(HWND window) noexcept;
[[nodiscard]] inline DpiScale ScaleForWindow(HWND window) noexcept { return DpiScale(QueryWindowDpi(window)); }

}  // namespace tandrel

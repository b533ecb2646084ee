/*
 * Converts between logical units and device pixels for one DPI, picks artwork scales and image
 * copies, and asks the system for the DPI of a window or a screen point. Every logical-to-device
 * conversion passes through ToDevice(double), so points, sizes, rectangle edges and font heights
 * all share one rounding. The inverses divide without rounding, except LogicalUnitOf, which finds
 * the logical unit whose rounded pixels cover a given device pixel. The DPI queries first try the
 * per-window or per-monitor call through GetProcAddress, then the device context's LOGPIXELSX, and
 * answer 96 when neither gives a value.
 */
#include "dui/core/dpi_scale.h"

#include <cmath>
#include <cstdlib>

#include "base/handles.h"

namespace tandrel {

// Example: 3 logical at 144 DPI is 4.5, and adding 0.5 floors to 5; -3 gives floor(-4.5 + 0.5) =
// -4, so halves go toward positive infinity on both sides of zero.
int DpiScale::ToDevice(double logical) const noexcept {
  // Multiply before dividing: whole logical values stay exact, so halves
  // (517.5 at 120 DPI) round the same way on every compiler.
  return static_cast<int>(std::floor(logical * dpi_ / kBaseDpi + 0.5));
}

POINT DpiScale::ToDevice(LogicalPoint point) const noexcept {
  return POINT{ToDevice(point.x), ToDevice(point.y)};
}

SIZE DpiScale::ToDevice(LogicalSize size) const noexcept {
  return SIZE{ToDevice(size.width), ToDevice(size.height)};
}

// Example at 144 DPI: Rect{1, 0, 1, 1} gets left round(1.5) = 2 and right round(3.0) = 3; a
// neighbour starting at x = 2 gets left 3, the same edge.
RECT DpiScale::ToDevice(const Rect& rect) const noexcept {
  // Sums in double: float x + width could round the right edge off.
  const double x = rect.x;
  const double y = rect.y;
  return RECT{ToDevice(x), ToDevice(y), ToDevice(x + rect.width), ToDevice(y + rect.height)};
}

float DpiScale::ToLogical(int device) const noexcept {
  return static_cast<float>(static_cast<double>(device) * kBaseDpi / dpi_);
}

LogicalPoint DpiScale::ToLogical(POINT point) const noexcept {
  return LogicalPoint{ToLogical(point.x), ToLogical(point.y)};
}

LogicalSize DpiScale::ToLogical(SIZE size) const noexcept {
  return LogicalSize{ToLogical(size.cx), ToLogical(size.cy)};
}

// Width and height are taken in device pixels before dividing, which gives the same result as
// converting both edges and subtracting.
Rect DpiScale::ToLogical(const RECT& rect) const noexcept {
  return Rect{ToLogical(rect.left), ToLogical(rect.top), ToLogical(rect.right - rect.left),
              ToLogical(rect.bottom - rect.top)};
}

int DpiScale::LogicalUnitOf(int device) const noexcept {
  // The largest u with ToDevice(u) <= device, that is u * dpi < 96 * device + 48.
  const long long below = static_cast<long long>(device) * kBaseDpi + kBaseDpi / 2 - 1;
  // Example at 120 DPI: device 5 gives below = 527 and unit 4, since ToDevice(4) = 5 and
  // ToDevice(5) = 6; device -1 gives below = -49, which truncates to 0 and is corrected to -1 by
  // the next line.
  long long unit = below / dpi_;
  if (below % dpi_ != 0 && below < 0) --unit;  // floor, not toward zero
  return static_cast<int>(unit);
}

RECT DpiScale::DeviceAreaTouched(const Rect& logical) const noexcept {
  // Example at 144 DPI: Rect{1, 0, 1, 1} touches device pixels 1 and 2 (left floor(1.5) = 1, right
  // ceil(3.0) = 3), one pixel more on the left than ToDevice's edge of 2.
  const double f = Factor();
  return RECT{static_cast<LONG>(std::floor(logical.x * f)), static_cast<LONG>(std::floor(logical.y * f)),
              static_cast<LONG>(std::ceil((static_cast<double>(logical.x) + logical.width) * f)),
              static_cast<LONG>(std::ceil((static_cast<double>(logical.y) + logical.height) * f))};
}

float DpiScale::FontSize(float logicalSize) const noexcept {
  return static_cast<float>(static_cast<double>(logicalSize) * dpi_ / kBaseDpi);
}

int DpiScale::FontHeight(int logicalHeight) const noexcept {
  // Rounding the magnitude keeps the two signs symmetric: at 144 DPI both 1 and -1 get a magnitude
  // of 2, where ToDevice(-1) alone would give -1.
  const int magnitude = ToDevice(static_cast<double>(std::abs(logicalHeight)));
  return logicalHeight < 0 ? -magnitude : magnitude;
}

// Example: 120 DPI compares 240 with 288 and takes k150; 144 DPI gives exactly 288 and also takes
// k150; 168 DPI and every DPI above it take k200, which is scaled up beyond 192.
ArtworkScale DpiScale::Artwork() const noexcept {
  // Compared in DPI: 144 is exactly 1.5 without a floating-point doubt.
  if (dpi_ <= kBaseDpi) return ArtworkScale::k100;
  if (dpi_ * 2 <= kBaseDpi * 3) return ArtworkScale::k150;
  return ArtworkScale::k200;
}

double DpiScale::ArtworkResample() const noexcept {
  // Example: 120 DPI draws k150 artwork at 12000 / 14400, about 0.83; 192 DPI draws k200 at
  // exactly 1; 240 DPI draws k200 at 1.25.
  return static_cast<double>(dpi_) * 100 / (kBaseDpi * static_cast<int>(Artwork()));
}

const wchar_t* ArtworkSuffix(ArtworkScale scale) noexcept {
  switch (scale) {
    case ArtworkScale::k150: return L"@1.5x";
    case ArtworkScale::k200: return L"@2x";
    // k100, and any value outside the three enumerators, falls through to the final return.
    case ArtworkScale::k100: break;
  }
  return L"";
}

ChosenArtwork ChooseArtwork(std::span<const std::uint8_t> image, const ScaledImages& copies,
                            ArtworkScale wanted) noexcept {
  // A 1x request never searches the copies. Otherwise the first non-empty copy of exactly that
  // scale wins, and an empty copy counts as absent. The returned span points into `copies` or into
  // `image`, so it is valid only as long as they are.
  if (wanted != ArtworkScale::k100) {
    for (const auto& [scale, copy] : copies) {
      if (scale == wanted && !copy.empty()) return {copy, scale};
    }
  }
  return {image, ArtworkScale::k100};
}

bool DeclareDpiAwareness() noexcept {
  using SetContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (user32 != nullptr) {
    const auto setContext = reinterpret_cast<SetContextFn>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // Only a TRUE answer counts; a FALSE answer falls through to system awareness, just as a
    // missing function does.
    if (setContext != nullptr && setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return true;
  }
  // Refused (Wine 8 refuses v2) or missing: system awareness.
  return ::SetProcessDPIAware() != FALSE;
}

std::optional<int> DpiFromWindowApi(HWND window) noexcept {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (!user32 || !window) return std::nullopt;
  // Through GetProcAddress: the program still starts on systems without it.
  const auto fn = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(::GetProcAddress(user32, "GetDpiForWindow")));
  if (!fn) return std::nullopt;
  const UINT dpi = fn(window);
  // A zero answer is treated as no answer, so the caller moves on to the device context.
  if (dpi == 0) return std::nullopt;
  return static_cast<int>(dpi);
}

int DpiFromDeviceCaps(HWND window) noexcept {
  WindowDc dc(window);
  // 0 means no device context could be had; the callers treat it as no answer.
  if (!dc) return 0;
  return ::GetDeviceCaps(dc.get(), LOGPIXELSX);
}

int QueryPointDpi(POINT screen) noexcept {
  // MDT_EFFECTIVE_DPI; through GetProcAddress, shcore is Windows 8.1 and later.
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  HMONITOR monitor = ::MonitorFromPoint(screen, MONITOR_DEFAULTTONEAREST);
  HMODULE shcore = ::GetModuleHandleW(L"shcore.dll");
  if (shcore == nullptr) shcore = ::LoadLibraryW(L"shcore.dll");  // stays loaded: a system module
  if (shcore != nullptr && monitor != nullptr) {
    const auto fn = reinterpret_cast<GetDpiForMonitorFn>(
        reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")));
    UINT x = 0;
    UINT y = 0;
    // Only the horizontal DPI is used; a failed call or a zero value falls through to the system
    // DPI.
    if (fn != nullptr && SUCCEEDED(fn(monitor, 0, &x, &y)) && x > 0) return static_cast<int>(x);
  }
  // A null window asks for the screen's device context.
  const int dpi = DpiFromDeviceCaps(nullptr);
  return dpi > 0 ? dpi : DpiScale::kBaseDpi;
}

int QueryWindowDpi(HWND window) noexcept {
  if (const auto dpi = DpiFromWindowApi(window)) return *dpi;
  const int dpi = DpiFromDeviceCaps(window);
  return dpi > 0 ? dpi : DpiScale::kBaseDpi;
}

}  // namespace tandrel

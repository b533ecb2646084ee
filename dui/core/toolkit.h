// Toolkit start-up and the shared resources it prepares: GDI+, the default
// font and cursor, the window class and the caption-button image.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "dui/core/dpi_scale.h"

namespace tandrel {

// Class of the toolkit's own windows.
inline constexpr wchar_t kToolkitClassName[] = L"Ex_ZizivuDE";
// The program's window icon.
inline constexpr int kWindowIconResource = 129;

// Prepares everything once per process; later calls only report whether the
// first one succeeded. Call it on the user-interface thread before any
// window is made.
bool StartToolkit();
[[nodiscard]] bool ToolkitStarted() noexcept;

// The start-up step that failed and its error code.
enum class ToolkitStartStep { kNone, kGraphics, kWindowClass };
struct ToolkitStartFailure {
  ToolkitStartStep step = ToolkitStartStep::kNone;  // kNone: start-up has not failed
  DWORD error = 0;              // a Windows error code, unless gdiplusStatus
  bool gdiplusStatus = false;   // error is GDI+'s status: GDI+ failed without a Windows error
};
[[nodiscard]] ToolkitStartFailure ToolkitStartProblem() noexcept;

// Read once at start-up (0 before it).
[[nodiscard]] DWORD ToolkitWindowsMajorVersion() noexcept;
// LoadCursorW(null, IDC_ARROW); shared, never destroyed.
[[nodiscard]] HCURSOR DefaultCursor() noexcept;
// The caption buttons' artwork; its cells are (x, 2, width, 19). Null before start-up.
// The caption buttons' artwork drawn at the scale (1x cells times its factor).
[[nodiscard]] Gdiplus::GpImage* CaptionButtonImage(ArtworkScale scale = ArtworkScale::k100) noexcept;
// The module whose resources and window class the toolkit uses.
[[nodiscard]] HINSTANCE ToolkitInstance() noexcept;

}  // namespace tandrel

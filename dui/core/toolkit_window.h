// Making a native window of the toolkit's class, and finding the control
// under a screen point of a host window.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace tandrel {

class ExControl;

// What CreateToolkitWindow may be given; a field left empty takes the default in its comment.
struct ToolkitWindowOptions {
  std::optional<int> x;              // centred in the work area
  std::optional<int> y;              // centred in the work area
  std::optional<int> width;          // 380 (logical: scaled to the system's DPI)
  std::optional<int> height;         // 250 (logical)
  std::optional<std::wstring> className;  // "Ex_ZizivuDE"
  std::optional<DWORD> style;        // popup, clip children, system menu, minimise and maximise boxes
  std::optional<DWORD> exStyle;      // 0
  std::optional<bool> show;          // not shown
};

// A window owned by owner (may be null) with the title. Its small and big
// icons are set from what it reports, or from its class. Null on failure.
HWND CreateToolkitWindow(HWND owner, const std::wstring& title,
                         const ToolkitWindowOptions& options = {});

// The control under a screen point of the window (default: the cursor), or
// null when the window has no host or nothing qualifies there.
[[nodiscard]] ExControl* ControlAtPoint(HWND window, std::optional<POINT> screenPoint = {});

}  // namespace tandrel

// What the control classes hand the accessible objects, worked out once:
// names and shortcuts from "&" captions, screen bounds from client
// rectangles, a scroll bar's value.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "dui/core/accessible_node.h"
#include "dui/core/dpi_scale.h"
#include "dui/core/drawing.h"

namespace tandrel {

// Default actions: a button's, a menu item's.
inline constexpr wchar_t kPressAction[] = L"Press";
inline constexpr wchar_t kExecuteAction[] = L"Execute";

// The caption as it reads: access-key markers gone, "&&" as one "&".
[[nodiscard]] std::wstring AccessibleNameOfCaption(std::wstring_view caption);

// "Alt+S" for the caption's access key (AccessKeyOf), empty when it has none.
[[nodiscard]] std::wstring AccessibleShortcutOfCaption(std::wstring_view caption);

// A rectangle in the window's logical client units on the screen, in device
// pixels at the window's scale; nothing when the window is gone.
[[nodiscard]] std::optional<AccessibleBounds> ScreenBoundsOf(HWND window, const Rect& client,
                                                            const DpiScale& scale);

// A screen point in the window's logical client units, as the host's hit test
// takes it; nothing when the window is gone.
[[nodiscard]] std::optional<LogicalPoint> ClientPointOf(HWND window, POINT screen, const DpiScale& scale);

// A scroll bar's value as screen readers expect it: the position as a whole
// percentage of the range, "0" for an empty range.
[[nodiscard]] std::wstring ScrollPercentValue(int position, int minimum, int maximum);

}  // namespace tandrel

// What the text controls share when they are created: their string format
// and the default of their rounded corners.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "dui/core/control.h"
#include "dui/core/handles.h"

namespace tandrel {

// NoWrap: the text controls lay out one line unless told otherwise.
inline constexpr int kOneLineFormatFlags = 0x1000;

// A string format of the flags (neutral language) with the alignment,
// trimming and hotkey prefix.
[[nodiscard]] StringFormatHandle MakeTextFormat(int flags, int align, int trimming,
                                                int hotkeyPrefix);

// The border style of the host the parent belongs to, 0 without a host: a
// control that is not told follows the window's corners.
[[nodiscard]] int ParentBorderStyle(const ControlParent& parent);

}  // namespace tandrel

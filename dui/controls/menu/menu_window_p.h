// What a popup menu window carries: the properties by which the windows of
// one menu chain find each other, the hook every popup's host runs first,
// and the colours a popup borrows from the window that opened the chain.
#pragma once

#include <windows.h>

#include "dui/core/drawing.h"

namespace tandrel {

class ExControl;

// Window properties of a popup.
inline constexpr wchar_t kMenuFlagsProperty[] = L"Ex_Wnd_Flags";        // 1: a menu popup
inline constexpr wchar_t kMenuRootProperty[] = L"Ex_ZizivuDE_Host";     // the chain's root popup
inline constexpr wchar_t kMenuEventProperty[] = L"Ex_ZizivuDE_Event";   // root: the owner's control
inline constexpr wchar_t kMenuSubProperty[] = L"Ex_ZizivuDE_Sub";       // the open submenu's window
inline constexpr wchar_t kMenuActiveProperty[] = L"Ex_ZizivuDE_Act";    // the item whose submenu is open
inline constexpr wchar_t kMenuColorProperty[] = L"Ex_ZizivuDE_pWnd";    // the menu colour (ARGB)

[[nodiscard]] bool IsMenuPopup(HWND window) noexcept;
// The root popup of the window's chain (a root names itself), or null.
[[nodiscard]] HWND MenuRoot(HWND popup) noexcept;
// The window that opened the chain: the root popup's owner.
[[nodiscard]] HWND MenuOwner(HWND popup) noexcept;
// Root: the owner's control that was under the mouse when the chain opened.
[[nodiscard]] ExControl* MenuEventControl(HWND root) noexcept;
// The popup's open submenu, when that window still exists; else null.
[[nodiscard]] HWND OpenSubmenu(HWND popup) noexcept;
[[nodiscard]] ExControl* ActiveSubmenuItem(HWND popup) noexcept;
void SetOpenSubmenu(HWND popup, HWND submenu) noexcept;
void SetActiveSubmenuItem(HWND popup, ExControl* item) noexcept;
// Removes every property above.
void RemoveMenuProperties(HWND popup) noexcept;

// The background colour of the host of the chain's owner window (0 without one).
[[nodiscard]] COLORREF MenuOwnerBackground(HWND popup) noexcept;
// The popup's menu colour as RGB, or the owner's background colour when it has none.
[[nodiscard]] COLORREF MenuColorOf(HWND popup) noexcept;

// The popup host's message hook: deactivation to a window outside the chain
// closes the whole chain; keys go on as WM_SYSCHAR so access keys work
// without Alt; Escape closes the popup that has the keyboard; WM_DESTROY
// removes the properties. It never consumes a message (-1).
LRESULT MenuHook(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Highlights the popup's first choosable item, as the keyboard's Home does.
void HighlightFirstItem(HWND popup);

// The default background of a popup: a white rounded panel with a soft
// border and shadow, and the icon column in the menu colour.
void PaintMenuBackground(HWND window, Gdiplus::GpGraphics* graphics, int width, int height);

}  // namespace tandrel

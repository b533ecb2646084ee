// Showing an ExMenu: the popup window with its own host and one item control
// per item, opened at a point or beside an item of another popup, and the
// modal loop that lasts as long as the popup.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "dui/core/control.h"
#include "dui/controls/menu/menu_item_record.h"

namespace tandrel {

class ExMenu;

// At the screen point, or at the cursor (flipped at the work area's edges)
// when there is none. Returns when the popup has closed.
// byKeyboard: the first choosable item starts highlighted.
void ShowMenuAt(const ExMenu& menu, HWND owner, std::optional<POINT> at, bool byKeyboard = false);
// Beside the focused item of the owner popup; nothing without one.
void ShowSubmenu(const ExMenu& menu, HWND ownerPopup);

// The width a menu reserves for an item's text: the wider of the screen
// font's extent and the toolkit font's GDI+ width, plus kCaptionDrawSlack.
[[nodiscard]] int MenuTextWidth(std::wstring_view text);

}  // namespace tandrel

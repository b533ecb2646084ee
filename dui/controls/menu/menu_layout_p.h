// Where a popup menu goes and how large it is: pure arithmetic over the
// items, the work area and the owner, so every edge case is a table row.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "dui/core/drawing.h"
#include "dui/controls/menu/menu_item_record.h"

namespace tandrel {

// Heights of the rows and the panel's margins.
inline constexpr int kMenuRowHeight = 22;
inline constexpr int kMenuSeparatorHeight = 3;
inline constexpr int kMenuMargin = 8;           // items start at (8, 8)
inline constexpr int kMenuMinimumWidth = 50;    // a smaller fixed width is raised to it

struct MenuSize {
  int width = 0;
  int height = 0;
};

// The popup's size. fixedWidth 0 measures: the widest text plus 50 (and 15
// more when a submenu item is there). textWidth gives a text's width in pixels.
[[nodiscard]] MenuSize MeasureMenu(std::span<const MenuItem> items, int fixedWidth,
                                   const std::function<int(std::wstring_view)>& textWidth);

// Where each item's control goes, in the items' order. A left-out item
// (shown hidden) gets a row at the place of the next item and moves nothing.
[[nodiscard]] std::vector<Rect> MenuItemRects(std::span<const MenuItem> items, int width);

// At the cursor: to the right of and below it, flipped to the left or above
// where the work area ends.
[[nodiscard]] POINT PlaceAtCursor(POINT cursor, MenuSize size, const RECT& work) noexcept;

struct SubmenuPlace {
  POINT at{};
  bool opensLeft = false;
};
// Beside the item (host coordinates) of the owner popup (screen rectangle):
// to the right, overlapping by 10, or to the left where the work area ends;
// aligned with the item's top, or with its bottom where the work area ends.
[[nodiscard]] SubmenuPlace PlaceSubmenu(const RECT& owner, const Rect& item, MenuSize size,
                                        const RECT& work) noexcept;

}  // namespace tandrel

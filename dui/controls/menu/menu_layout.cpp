#include "dui/controls/menu/menu_layout_p.h"

#include <algorithm>

namespace tandrel {

namespace {

// Room for the icon column and the right margin beside the text.
constexpr int kTextAllowance = 50;
// Room for the submenu arrow.
constexpr int kArrowAllowance = 15;
// Panel and shadow around the rows.
constexpr int kFrameHeight = 16;
// How far the menu keeps from the cursor at the right and bottom edges.
constexpr int kCursorSlack = 5;
// How far a submenu overlaps its owner.
constexpr int kSubmenuOverlap = 10;
constexpr int kSubmenuRise = 7;

}  // namespace

MenuSize MeasureMenu(std::span<const MenuItem> items, int fixedWidth,
                     const std::function<int(std::wstring_view)>& textWidth) {
  MenuSize size{fixedWidth, 0};
  if (fixedWidth >= 1 && fixedWidth < kMenuMinimumWidth) size.width = kMenuMinimumWidth;
  const bool measured = fixedWidth == 0;
  bool submenu = false;
  for (const MenuItem& item : items) {
    if (item.state == kMenuItemLeftOut) continue;
    if (item.type == MenuItemKind::kSeparator) {
      size.height += kMenuSeparatorHeight;
      continue;
    }
    size.height += kMenuRowHeight;
    if (measured) size.width = std::max(size.width, textWidth(item.text) + kTextAllowance);
    if (item.type == MenuItemKind::kSubmenu) submenu = true;
  }
  size.height += kFrameHeight;
  if (measured && submenu) size.width += kArrowAllowance;
  return size;
}

std::vector<Rect> MenuItemRects(std::span<const MenuItem> items, int width) {
  std::vector<Rect> rects;
  rects.reserve(items.size());
  float y = kMenuMargin;
  for (const MenuItem& item : items) {
    if (item.state == kMenuItemLeftOut) {
      // Hidden, and takes no room.
      rects.push_back(Rect{kMenuMargin, y, static_cast<float>(width - 2 * kMenuMargin),
                           kMenuRowHeight});
    } else if (item.type == MenuItemKind::kSeparator) {
      // Separators leave the icon column free.
      rects.push_back(Rect{33, y, static_cast<float>(width - 40), kMenuSeparatorHeight});
      y += kMenuSeparatorHeight;
    } else {
      rects.push_back(Rect{kMenuMargin, y, static_cast<float>(width - 2 * kMenuMargin),
                           kMenuRowHeight});
      y += kMenuRowHeight;
    }
  }
  return rects;
}

// The work area's right and bottom edges: a work area need not start at 0
// (a taskbar on the left or top, a second monitor).
POINT PlaceAtCursor(POINT cursor, MenuSize size, const RECT& work) noexcept {
  POINT at = cursor;
  if (at.x + size.width - kCursorSlack > work.right) at.x -= size.width;
  if (at.y + size.height > work.bottom) at.y = at.y - size.height + kCursorSlack;
  return at;
}

SubmenuPlace PlaceSubmenu(const RECT& owner, const Rect& item, MenuSize size,
                          const RECT& work) noexcept {
  SubmenuPlace place;
  const int itemY = static_cast<int>(item.y);
  const int itemHeight = static_cast<int>(item.height);
  place.at.x = owner.right - kSubmenuOverlap;
  place.at.y = owner.top + itemY - kSubmenuRise;
  if (place.at.x + size.width - kCursorSlack > work.right) {
    place.at.x = owner.left - size.width + kSubmenuOverlap;
    place.opensLeft = true;
  }
  if (place.at.y + size.height > work.bottom) {
    place.at.y = owner.top + itemY + itemHeight - size.height + kSubmenuRise;
  }
  return place;
}

}  // namespace tandrel

// MenuItem: one entry of a popup menu. The menu keeps a list of them; each
// item control shown in a popup holds its own copy.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dui/core/dpi_scale.h"
#include "dui/core/drawing.h"

namespace tandrel {

class ExMenu;

// Item states.
inline constexpr int kMenuItemNormal = 0;
inline constexpr int kMenuItemTicked = 4;     // the built-in tick replaces the image
inline constexpr int kMenuItemLeftOut = 5;    // not measured; its control stays hidden
inline constexpr int kMenuItemDisabled = -1;  // dimmed, ignores the mouse

// What choosing an item does.
enum class MenuItemKind : int {
  kCommand = 0,    // runs its routine or sends its command
  kSeparator = 1,  // a line; never chosen
  kSubmenu = 2,    // opens its menu
};

// Text colour of an item when none is given: black at alpha 210.
inline constexpr Argb kMenuItemTextColor = ArgbFromRgb(0, 210);

struct MenuItem {
  std::wstring text;               // "&" marks the access key
  std::vector<std::uint8_t> image; // image file bytes for the icon column, or none
  ScaledImages scaledImages;       // the image drawn at 1.5x and 2x, or none
  int state = kMenuItemNormal;
  MenuItemKind type = MenuItemKind::kCommand;
  // Nonzero: choosing sends WM_COMMAND with `command` instead of calling `routine`.
  int commandFlag = 0;
  // The action, by type: a command item's routine or command identifier; a
  // submenu item's menu (not owned; it must outlive every showing).
  std::function<void()> routine;
  WPARAM command = 0;
  ExMenu* submenu = nullptr;
  Argb textColor = kMenuItemTextColor;
  int effect = 0;                  // text effect (3 soft halo, 4 sharp halo)
  Argb effectColor = 0;
  Argb highlightColor = 0;         // 0: the owner's background colour at alpha 225
};

}  // namespace tandrel

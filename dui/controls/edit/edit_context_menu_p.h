// The edit box's context menu: one menu that every box shares (the box's own
// default, not an application's choice); which of its entries are usable
// depends on the box. A chosen entry comes back to the box
// as WM_COMMAND with its command (the virtual key of X, C, V or A).
#pragma once

#include <windows.h>

namespace tandrel {

class ExMenu;

// Cut, copy, paste, a separator and select all, sending WM_COMMAND 'X', 'C',
// 'V' and 'A' (88, 67, 86, 65). Made on first use and kept until the process
// exits; null before the toolkit has started.
[[nodiscard]] ExMenu* EditMenu();

// Item indexes of the shared edit menu (4 is the separator).
inline constexpr int kEditMenuCut = 1;
inline constexpr int kEditMenuCopy = 2;
inline constexpr int kEditMenuPaste = 3;
inline constexpr int kEditMenuSelectAll = 5;

// Entry states: -1 disabled, 0 usable, 1 usable and marked as the default.
struct EditMenuStates {
  int cut = -1;
  int copy = -1;
  int paste = -1;
  int selectAll = -1;
  friend bool operator==(const EditMenuStates&, const EditMenuStates&) = default;
};

[[nodiscard]] EditMenuStates EditMenuStatesFor(bool selectionEmpty, bool readOnly,
                                               bool clipboardHasText, bool textEmpty) noexcept;

}  // namespace tandrel

// The edit box's context menu: which of its entries are usable for a box,
// and the hook that shows the toolkit's shared edit menu. A chosen entry
// comes back to the box as WM_COMMAND with its command (the virtual key of
// X, C, V or A).
#pragma once

#include <windows.h>

#include <functional>

namespace tandrel {

class ExEdit;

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

// Shows the edit menu for the box at the cursor, with the entry states.
using EditMenuPresenter = std::function<void(ExEdit& box, const EditMenuStates& states)>;
// Process-wide; set at start-up. Without one a right click shows nothing.
void SetEditMenuPresenter(EditMenuPresenter presenter);
[[nodiscard]] const EditMenuPresenter& CurrentEditMenuPresenter() noexcept;

}  // namespace tandrel

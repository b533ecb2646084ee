#include "dui/controls/edit/edit_context_menu_p.h"

namespace tandrel {

EditMenuStates EditMenuStatesFor(bool selectionEmpty, bool readOnly, bool clipboardHasText,
                                 bool textEmpty) noexcept {
  EditMenuStates states;
  states.copy = selectionEmpty ? -1 : 0;
  states.cut = selectionEmpty || readOnly ? -1 : 0;
  states.paste = readOnly || !clipboardHasText ? -1 : 0;
  states.selectAll = textEmpty ? -1 : 1;
  return states;
}

}  // namespace tandrel

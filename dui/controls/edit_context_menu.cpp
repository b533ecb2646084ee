/*
 * Works out which edit-menu entries are usable from the selection, read-only flag, clipboard and
 * text, and holds one process-wide presenter that the setter replaces and the getter returns by
 * reference.
 */
#include "dui/controls/edit_context_menu.h"

#include <utility>

namespace tandrel {

namespace {

EditMenuPresenter& Presenter() {
  // A function-local static, so it is built on first use.
  static EditMenuPresenter presenter;
  return presenter;
}

}  // namespace

EditMenuStates EditMenuStatesFor(bool selectionEmpty, bool readOnly, bool clipboardHasText,
                                 bool textEmpty) noexcept {
  EditMenuStates states;
  states.copy = selectionEmpty ? -1 : 0;
  states.cut = selectionEmpty || readOnly ? -1 : 0;
  states.paste = readOnly || !clipboardHasText ? -1 : 0;
  states.selectAll = textEmpty ? -1 : 1;
  return states;
}

void SetEditMenuPresenter(EditMenuPresenter presenter) { Presenter() = std::move(presenter); }

const EditMenuPresenter& CurrentEditMenuPresenter() noexcept { return Presenter(); }

}  // namespace tandrel

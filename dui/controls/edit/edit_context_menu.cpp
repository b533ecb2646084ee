#include "dui/controls/edit/edit_context_menu_p.h"

#include "base/no_destructor.h"
#include "dui/controls/menu/menu.h"
#include "dui/core/toolkit.h"

namespace tandrel {

namespace {

// The edit box's context menu. Each item sends WM_COMMAND with the virtual
// key of its shortcut (X, C, V, A) to the window that opened the menu.
ExMenu MakeEditMenu() {
  ExMenu menu;
  struct Entry {
    const char* gbkText;
    WPARAM command;
  };
  constexpr Entry kEntries[] = {
      {"\xBC\xF4\xC7\xD0(&T)", 'X'},                  // 剪切
      {"\xB8\xB4\xD6\xC6(&C)", 'C'},                  // 复制
      {"\xD5\xB3\xCC\xF9(&P)", 'V'},                  // 粘贴
      {nullptr, 0},                                       // separator
      {"\xC8\xAB\xB2\xBF\xD1\xA1\xD4\xF1(&A)", 'A'},  // 全部选择
  };
  for (const Entry& entry : kEntries) {
    if (entry.gbkText == nullptr) {
      menu.AddItem("", MenuItemOptions::Separator());
    } else {
      menu.AddItem(entry.gbkText, MenuItemOptions::Command(entry.command));
    }
  }
  return menu;
}

}  // namespace

ExMenu* EditMenu() {
  if (!ToolkitStarted()) return nullptr;
  static NoDestructor<ExMenu> menu(MakeEditMenu());
  return menu.get();
}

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

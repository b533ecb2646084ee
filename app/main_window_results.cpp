/*
 * Builds and carries out the results list's context menu. Fill gathers the run state, the list's
 * rows and selection, and whether the output file and folder can be opened. It hands these to
 * FillResultsMenu, which adds the items through this class's sink methods. Each item calls Choose
 * with its action. Show fills the menu again before every popup, so the items match the moment it
 * opens.
 */
#include "app/main_window_results.h"

#include <windowsx.h>

#include "app/window_options.h"
#include "dui/controls/button.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/host.h"

namespace tandrel {

ResultsListMenu::ResultsListMenu(ExListView& list, ExButton& start, std::wstring outputFile)
    : list_(list), start_(start), outputFile_(std::move(outputFile)), opener_(ShellOpenLink) {}

void ResultsListMenu::AddItem(std::string_view text, ResultsMenuAction action, bool enabled) {
  MenuItemOptions item = MenuItemOptions::Routine([this, action] { Choose(action); });
  item.state = enabled ? kMenuItemNormal : kMenuItemDisabled;
  menu_.AddItem(text, std::move(item));
}

void ResultsListMenu::AddSeparator() { menu_.AddItem("", MenuItemOptions::Separator()); }

void ResultsListMenu::Fill() {
  ResultsMenuState state;
  state.running = start_.Disabled() != 0;
  state.anyRows = list_.RowCount() > 0;
  state.anySelected = list_.SelectedCount() > 0;
  state.fileOpenable = !OutputFileToOpen(outputFile_).empty();
  state.folderOpenable = !OutputFolderToOpen(outputFile_).empty();
  FillResultsMenu(*this, state);
}

void ResultsListMenu::Show(HWND owner, LPARAM where) {
  Fill();
  POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  // The coordinates unpacked above mean nothing when the menu key sent the message, so they are
  // replaced.
  if (where == -1) {
    // From the keyboard: near the list's top left corner, below its header.
    const Rect bounds = list_.Bounds();
    const ExHost* host = ExHost::FromWindow(owner);
    // This point is in client units. It is used only through ClientToScreen when the window has no
    // host; with a host, the host maps the list's logical coordinates to the screen.
    at = {static_cast<LONG>(bounds.x + 20), static_cast<LONG>(bounds.y + 30)};
    if (host != nullptr) {
      at = host->ScreenPoint(bounds.x + 20, bounds.y + 30);
    } else {
      ClientToScreen(owner, &at);
    }
    menu_.PopupFromKeyboard(owner, at);
    return;
  }
  menu_.PopupAt(owner, at.x, at.y);
}

void ResultsListMenu::Choose(ResultsMenuAction action) {
  switch (action) {
    case ResultsMenuAction::kCopy:
      list_.CopySelection();
      break;
    case ResultsMenuAction::kSelectAll:
      list_.SelectAll();
      break;
    case ResultsMenuAction::kOpenFile:
    case ResultsMenuAction::kOpenFolder: {
      // Checked again here: the file may have gone since the menu opened.
      const std::wstring path = action == ResultsMenuAction::kOpenFile ? OutputFileToOpen(outputFile_)
                                                                       : OutputFolderToOpen(outputFile_);
      // An empty opener, set through SetOpener, makes the item do nothing.
      if (!path.empty() && opener_) opener_(path);
      break;
    }
    case ResultsMenuAction::kClear:
      // Also checked again: a run may have started since the menu opened, and the list is cleared
      // only while none is under way.
      if (start_.Disabled() == 0) list_.DeleteAllRows();
      break;
  }
}

}  // namespace tandrel

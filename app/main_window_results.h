// The results list's context menu in the main window: the toolkit's popup
// menu filled with the items of the results menu and carrying them out.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/results_menu.h"
#include "dui/controls/menu/menu.h"

namespace tandrel {

class ExButton;
class ExListView;

class ResultsListMenu final : private ResultsMenuSink {
 public:
  // The Start button tells whether a run is under way (disabled while it is).
  ResultsListMenu(ExListView& list, ExButton& start, std::wstring outputFile);

  // Opens the menu at the screen point of a WM_CONTEXTMENU (-1, from the
  // menu key: near the list's corner) and returns when it has closed.
  void Show(HWND owner, LPARAM where);
  // Carries out an item as the menu does.
  void Choose(ResultsMenuAction action);

  using Opener = std::function<bool(const std::wstring& path)>;
  // The shell by default; tests record instead.
  void SetOpener(Opener opener) { opener_ = std::move(opener); }
  [[nodiscard]] ExMenu& Menu() noexcept { return menu_; }
  // Fills the menu for the list's state now.
  void Fill();

 private:
  void ClearItems() override { menu_.ClearItems(); }
  void AddItem(std::string_view text, ResultsMenuAction action, bool enabled) override;
  void AddSeparator() override;

  ExListView& list_;
  ExButton& start_;
  std::wstring outputFile_;
  Opener opener_;
  ExMenu menu_;
};

}  // namespace tandrel

// The results list's context menu: copying the selected titles, selecting
// all, opening the output file or its folder, and clearing the list. The menu
// is described here and filled through a small sink, as the window menu is.
#pragma once

#include <string>
#include <string_view>

namespace tandrel {

enum class ResultsMenuAction { kCopy, kSelectAll, kOpenFile, kOpenFolder, kClear };

// What the menu's items depend on when it opens.
struct ResultsMenuState {
  bool running = false;      // a harvest is under way: the list may not be cleared
  bool anyRows = false;
  bool anySelected = false;
  bool fileOpenable = false;    // OutputFileToOpen is not empty
  bool folderOpenable = false;  // OutputFolderToOpen is not empty
};

class ResultsMenuSink {
 public:
  virtual ~ResultsMenuSink() = default;
  virtual void ClearItems() = 0;
  // text: GBK, "&" before the access key.
  virtual void AddItem(std::string_view text, ResultsMenuAction action, bool enabled) = 0;
  virtual void AddSeparator() = 0;
};

// Copy and select all; a separator; open the file and its folder; a
// separator; clear.
void FillResultsMenu(ResultsMenuSink& menu, const ResultsMenuState& state);

// What the shell may be handed for the output file, as the file to open and
// never as a command line; empty when nothing may be. The file only when it
// exists and is a text file (.txt or .csv: a program named as the output
// file is never started); its folder only when that is a folder.
[[nodiscard]] std::wstring OutputFileToOpen(const std::wstring& outputFile);
[[nodiscard]] std::wstring OutputFolderToOpen(const std::wstring& outputFile);

}  // namespace tandrel

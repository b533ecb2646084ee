/*
 * Shows the standard Save dialog for picking a file that titles will be appended to, prefilled
 * with a suggested name and, when given, a starting folder.
 */
#include "app/main_window_save_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <array>

namespace tandrel {

namespace {

constexpr wchar_t kFilter[] =
    L"\u6587\u672c\u6587\u4ef6 (*.txt;*.csv)\0*.txt;*.csv\0\u6240\u6709\u6587\u4ef6\0*.*\0";  // 文本文件, 所有文件

}  // namespace

std::optional<std::wstring> AskFileToAppendTo(HWND owner, std::wstring_view suggested, std::wstring_view folder) {
  // 32768 wide characters fit the longest extended-length path plus its terminator. The buffer
  // starts zeroed, and copying at most size - 1 characters keeps the name terminated, cutting a
  // longer suggestion.
  std::array<wchar_t, 32768> path{};
  suggested.copy(path.data(), std::min(suggested.size(), path.size() - 1));
  const std::wstring initialFolder(folder);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrDefExt = L"txt";
  if (!initialFolder.empty()) dialog.lpstrInitialDir = initialFolder.c_str();
  // No overwrite prompt is asked for, since an existing file is appended to. OFN_NOCHANGEDIR
  // leaves the process's current folder as it was.
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return std::wstring(path.data());
}

}  // namespace tandrel

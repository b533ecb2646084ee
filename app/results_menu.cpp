#include "app/results_menu.h"

#include <windows.h>

#include <cwctype>

#include "app/settings.h"

namespace tandrel {
namespace {

// GBK: "复制选中标题(&C)", "全选(&A)", "打开输出文件(&O)", "打开所在文件夹(&F)", "清空列表(&L)".
constexpr std::string_view kCopyText = "\xB8\xB4\xD6\xC6\xD1\xA1\xD6\xD0\xB1\xEA\xCC\xE2(&C)";
constexpr std::string_view kSelectAllText = "\xC8\xAB\xD1\xA1(&A)";
constexpr std::string_view kOpenFileText = "\xB4\xF2\xBF\xAA\xCA\xE4\xB3\xF6\xCE\xC4\xBC\xFE(&O)";
constexpr std::string_view kOpenFolderText = "\xB4\xF2\xBF\xAA\xCB\xF9\xD4\xDA\xCE\xC4\xBC\xFE\xBC\xD0(&F)";
constexpr std::string_view kClearText = "\xC7\xE5\xBF\xD5\xC1\xD0\xB1\xED(&L)";

bool HasTextExtension(std::wstring_view path) {
  const std::size_t dot = path.find_last_of(L'.');
  const std::size_t slash = path.find_last_of(L"\\/");
  if (dot == std::wstring_view::npos || (slash != std::wstring_view::npos && dot < slash)) return false;
  std::wstring extension(path.substr(dot));
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  return extension == L".txt" || extension == L".csv";
}

// The path names an existing item; `folder` says which kind it must be.
bool Exists(const std::wstring& path, bool folder) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

}  // namespace

void FillResultsMenu(ResultsMenuSink& menu, const ResultsMenuState& state) {
  menu.ClearItems();
  menu.AddItem(kCopyText, ResultsMenuAction::kCopy, state.anySelected);
  menu.AddItem(kSelectAllText, ResultsMenuAction::kSelectAll, state.anyRows);
  menu.AddSeparator();
  menu.AddItem(kOpenFileText, ResultsMenuAction::kOpenFile, state.fileOpenable);
  menu.AddItem(kOpenFolderText, ResultsMenuAction::kOpenFolder, state.folderOpenable);
  menu.AddSeparator();
  menu.AddItem(kClearText, ResultsMenuAction::kClear, state.anyRows && !state.running);
}

// Only a full path: a bare name would be looked up along the search path.
std::wstring OutputFileToOpen(const std::wstring& outputFile) {
  if (!IsFullPath(outputFile) || !HasTextExtension(outputFile) || !Exists(outputFile, false)) return {};
  return outputFile;
}

std::wstring OutputFolderToOpen(const std::wstring& outputFile) {
  if (!IsFullPath(outputFile)) return {};
  const std::size_t slash = outputFile.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {};
  // "C:\" keeps its backslash: "C:" alone means the drive's current folder.
  std::wstring folder = outputFile.substr(0, slash == 2 ? 3 : slash);
  return Exists(folder, true) ? folder : std::wstring();
}

}  // namespace tandrel

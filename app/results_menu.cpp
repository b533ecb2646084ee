#include "app/results_menu.h"

#include <windows.h>

#include <cwctype>

#include "app/settings.h"
#include "base/text_conversion.h"

namespace tandrel {
namespace {

constexpr std::wstring_view kCopyText = L"复制选中标题(&C)";
constexpr std::wstring_view kSelectAllText = L"全选(&A)";
constexpr std::wstring_view kOpenFileText = L"打开输出文件(&O)";
constexpr std::wstring_view kOpenFolderText = L"打开所在文件夹(&F)";
constexpr std::wstring_view kClearText = L"清空列表(&L)";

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
  // The sink takes GBK.
  menu.AddItem(WideToGbk(kCopyText), ResultsMenuAction::kCopy, state.anySelected);
  menu.AddItem(WideToGbk(kSelectAllText), ResultsMenuAction::kSelectAll, state.anyRows);
  menu.AddSeparator();
  menu.AddItem(WideToGbk(kOpenFileText), ResultsMenuAction::kOpenFile, state.fileOpenable);
  menu.AddItem(WideToGbk(kOpenFolderText), ResultsMenuAction::kOpenFolder, state.folderOpenable);
  menu.AddSeparator();
  menu.AddItem(WideToGbk(kClearText), ResultsMenuAction::kClear, state.anyRows && !state.running);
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

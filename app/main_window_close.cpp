#include "app/main_window_close.h"

#include <commdlg.h>

#include <array>

#include "app/status_texts.h"
#include "base/text_conversion.h"

namespace tandrel {

bool MayClose(OutputQueue& output, CloseQuestions& questions) {
  if (output.Retry()) return true;
  if (questions.AskAboutWaiting(output.Report()) == WaitingTitlesChoice::kKeepTrying) return false;
  const std::optional<std::wstring> path = questions.AskWhereToSave();
  if (!path) return false;
  if (output.MoveWaitingTo(*path)) return true;
  questions.SaveFailed(*path, output.Waiting());
  return false;
}

WaitingTitlesChoice DialogCloseQuestions::AskAboutWaiting(const OutputReport& report) {
  const std::wstring text = GbkToWide(WaitingTitlesQuestionText(report));
  const int answer = MessageBoxW(window_, text.c_str(), L"Tandrel", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1);
  return answer == IDNO ? WaitingTitlesChoice::kSaveElsewhere : WaitingTitlesChoice::kKeepTrying;
}

std::optional<std::wstring> DialogCloseQuestions::AskWhereToSave() {
  std::array<wchar_t, 32768> name{};
  constexpr std::wstring_view kSuggested = L"titles-waiting.txt";
  kSuggested.copy(name.data(), kSuggested.size());
  static constexpr wchar_t kFilter[] = L"Text (*.txt)\0*.txt\0*.*\0*.*\0";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = kFilter;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrDefExt = L"txt";
  const std::wstring folder = outputPath_.substr(0, outputPath_.find_last_of(L"\\/") + 1);
  if (!folder.empty()) dialog.lpstrInitialDir = folder.c_str();
  // The titles are appended: a file already there keeps its lines.
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return std::wstring(name.data());
}

void DialogCloseQuestions::SaveFailed(std::wstring_view path, std::size_t left) {
  const std::wstring text = GbkToWide(WaitingTitlesNotSavedText(path, left));
  MessageBoxW(window_, text.c_str(), L"Tandrel", MB_OK | MB_ICONERROR);
}

}  // namespace tandrel

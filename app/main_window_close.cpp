/*
 * Decides whether the main window may close while titles still wait for the output file. MayClose
 * retries the output once and then asks through a message box and the Save dialog. The window
 * closes only when that retry empties the queue or the waiting titles are moved to the chosen
 * file.
 */
#include "app/main_window_close.h"

#include "app/main_window_save_dialog.h"
#include "app/status_texts.h"
#include "base/text_conversion.h"

namespace tandrel {

bool MayClose(OutputQueue& output, CloseQuestions& questions) {
  // One more try comes first; when it empties the queue, no question is asked.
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
  // Yes, which is also the default button, keeps trying; only No leads on to the Save dialog.
  return answer == IDNO ? WaitingTitlesChoice::kSaveElsewhere : WaitingTitlesChoice::kKeepTrying;
}

std::optional<std::wstring> DialogCloseQuestions::AskWhereToSave() {
  // Keeps everything up to and including the last slash or backslash. With neither, npos + 1 wraps
  // to 0, the folder is empty, and the dialog picks its own.
  const std::wstring folder = outputPath_.substr(0, outputPath_.find_last_of(L"\\/") + 1);
  return AskFileToAppendTo(window_, L"titles-waiting.txt", folder);
}

void DialogCloseQuestions::SaveFailed(std::wstring_view path, std::size_t left) {
  const std::wstring text = GbkToWide(WaitingTitlesNotSavedText(path, left));
  MessageBoxW(window_, text.c_str(), L"Tandrel", MB_OK | MB_ICONERROR);
}

}  // namespace tandrel

// What the window asks before it closes while titles still wait for the
// output file: keep the window open and keep trying, or save the waiting
// titles in another file. Nothing waiting is dropped without the user's word.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/output_queue.h"

namespace tandrel {

enum class WaitingTitlesChoice { kKeepTrying, kSaveElsewhere };

// The questions, asked through message boxes and the Save dialog, or by a test.
class CloseQuestions {
 public:
  virtual ~CloseQuestions() = default;
  virtual WaitingTitlesChoice AskAboutWaiting(const OutputReport& report) = 0;
  // The file the waiting titles go to; nullopt when the user cancels.
  virtual std::optional<std::wstring> AskWhereToSave() = 0;
  // The other file refused them too: `left` titles still wait.
  virtual void SaveFailed(std::wstring_view path, std::size_t left) = 0;
};

// True when the window may close: nothing waits after one more try, or the
// user had the waiting titles appended to another file. Otherwise the window
// stays open and the output stage keeps trying.
[[nodiscard]] bool MayClose(OutputQueue& output, CloseQuestions& questions);

// The questions as standard message boxes and the standard Save dialog, owned by `window`.
class DialogCloseQuestions final : public CloseQuestions {
 public:
  // The Save dialog opens in the output file's folder.
  DialogCloseQuestions(HWND window, std::wstring outputPath) : window_(window), outputPath_(std::move(outputPath)) {}
  WaitingTitlesChoice AskAboutWaiting(const OutputReport& report) override;
  std::optional<std::wstring> AskWhereToSave() override;
  void SaveFailed(std::wstring_view path, std::size_t left) override;

 private:
  HWND window_;
  std::wstring outputPath_;
};

}  // namespace tandrel

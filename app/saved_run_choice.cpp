/*
 * Decides what Start does with a saved run. A read fault sets it aside, with a status naming the
 * fault and what the file was set aside as. A state of the same keywords and address becomes a
 * question. Anything else keeps the default, start anew.
 */
#include "app/saved_run_choice.h"

#include "app/harvest_run.h"
#include "app/status_texts.h"

namespace tandrel {

std::wstring StateFileFaultWords(StateFileFault fault) {
  switch (fault) {
    case StateFileFault::kUnreadable:
      return L"无法读取";
    case StateFileFault::kCutShort:
      return L"不完整";
    case StateFileFault::kOtherVersion:
      return L"来自其他版本";
    case StateFileFault::kGarbage:
      return L"已损坏";
  }
  return {};
}

SavedRunChoice ChooseOnStart(SavedRun saved, std::string_view keywordText, std::string_view baseUrl) {
  SavedRunChoice choice;
  if (saved.fault) {
    choice.kind = SavedRunChoice::Kind::kSetAside;
    choice.status = SavedRunSetAsideText(StateFileFaultWords(*saved.fault), saved.setAsideAs);
    return choice;
  }
  if (!saved.state || !SavedRunMatches(*saved.state, keywordText, baseUrl)) return choice;
  choice.kind = SavedRunChoice::Kind::kAsk;
  // The state's line is 0-based; the question counts from 1.
  choice.question =
      ContinueRunQuestionText(saved.state->line + 1, saved.state->position, saved.state->listed.size());
  choice.state = std::make_shared<const RunState>(std::move(*saved.state));
  return choice;
}

}  // namespace tandrel

// What Start does about a saved run of the same output file: go on with it
// (when the user says so), start anew, or first say that it was of no use.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/run_journal.h"

namespace tandrel {

struct SavedRunChoice {
  enum class Kind {
    kStartAnew,  // nothing to go on with, or a run of other keywords or another address
    kAsk,        // `question` decides: yes goes on with `state`, no starts anew
    kSetAside,   // the saved run was of no use; `status` says so and the run does not start
  };
  Kind kind = Kind::kStartAnew;
  std::shared_ptr<const RunState> state;
  std::string question;  // GBK
  std::string status;    // GBK
};

[[nodiscard]] SavedRunChoice ChooseOnStart(SavedRun saved, std::string_view keywordText, std::string_view baseUrl);

// Why a saved run was of no use, in the status line's words.
[[nodiscard]] std::wstring StateFileFaultWords(StateFileFault fault);

}  // namespace tandrel

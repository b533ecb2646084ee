// Closing the window while titles wait for the output file: nothing waiting
// is dropped unless the user has it saved elsewhere.
#include "app/main_window_close.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/app/harvest_test_support.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using testing::ScratchFile;

// The real file system, but the files named refuse every append as a file
// held open by another program does.
class RefusingWriter final : public OutputWriter {
 public:
  std::set<std::wstring> refused;
  std::unique_ptr<OutputAppend> Open(std::wstring_view path, DWORD& error) override {
    if (refused.contains(std::wstring(path))) {
      error = ERROR_SHARING_VIOLATION;
      return nullptr;
    }
    return FileOutputWriter().Open(path, error);
  }
};

class ScriptedQuestions final : public CloseQuestions {
 public:
  WaitingTitlesChoice choice = WaitingTitlesChoice::kKeepTrying;
  std::optional<std::wstring> savePath;
  std::vector<std::string> asked;

  WaitingTitlesChoice AskAboutWaiting(const OutputReport& report) override {
    asked.push_back("waiting " + std::to_string(report.waiting));
    return choice;
  }
  std::optional<std::wstring> AskWhereToSave() override {
    asked.emplace_back("where");
    return savePath;
  }
  void SaveFailed(std::wstring_view, std::size_t left) override { asked.push_back("failed " + std::to_string(left)); }
};

TEST(MainWindowClose, WaitingTitlesAreKeptOrSavedElsewhereAtTheUsersWord) {
  enum class Other { kNone, kFree, kRefused };
  const struct {
    const char* name;
    bool titlesWait;
    bool fileFreeAtClose;
    WaitingTitlesChoice choice;
    Other other;  // the file the user picks to save in
    bool closes;
    std::vector<std::string> asked;
    std::size_t leftWaiting;
  } cases[] = {
      {"nothing waits", false, false, WaitingTitlesChoice::kKeepTrying, Other::kNone, true, {}, 0},
      {"the file takes them at the close", true, true, WaitingTitlesChoice::kKeepTrying, Other::kNone, true, {}, 0},
      {"keep trying", true, false, WaitingTitlesChoice::kKeepTrying, Other::kNone, false, {"waiting 2"}, 2},
      {"saved elsewhere", true, false, WaitingTitlesChoice::kSaveElsewhere, Other::kFree, true,
       {"waiting 2", "where"}, 0},
      {"the Save dialog cancelled", true, false, WaitingTitlesChoice::kSaveElsewhere, Other::kNone, false,
       {"waiting 2", "where"}, 2},
      {"the other file refuses them too", true, false, WaitingTitlesChoice::kSaveElsewhere, Other::kRefused, false,
       {"waiting 2", "where", "failed 2"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFile file("close"), other("close-other");
    RefusingWriter writer;
    OutputQueue output(file.Path(), writer, 1h);
    output.Add("a", OutputEncoding::kGbk);
    if (c.titlesWait) writer.refused.insert(file.Path());
    output.Add("b", OutputEncoding::kGbk);
    output.Add("c", OutputEncoding::kGbk);
    if (c.fileFreeAtClose) writer.refused.clear();
    if (c.other == Other::kRefused) writer.refused.insert(other.Path());

    ScriptedQuestions questions;
    questions.choice = c.choice;
    if (c.other != Other::kNone) questions.savePath = other.Path();
    EXPECT_EQ(MayClose(output, questions), c.closes);
    EXPECT_EQ(questions.asked, c.asked);
    EXPECT_EQ(output.Waiting(), c.leftWaiting);
    // Every title is in one place exactly once: the output file, the other file or the queue.
    const bool moved = c.other == Other::kFree;
    EXPECT_EQ(file.Bytes(), c.titlesWait && !c.fileFreeAtClose ? "a\r\n" : "a\r\nb\r\nc\r\n");
    EXPECT_EQ(other.Bytes(), moved ? "b\r\nc\r\n" : "");
  }
}

}  // namespace
}  // namespace tandrel

// What Start does about a saved run: ask to go on only with the same keywords
// and address, and say so when the saved run was of no use.
#include <gtest/gtest.h>

#include <string>

#include "app/saved_run_choice.h"
#include "tests/app/harvest_test_support.h"

namespace tandrel {
namespace {

using testing::Gbk;
using testing::Utf8;

RunState Stopped() {
  RunState state;
  state.keywordText = Gbk("冰箱\r\n手机");
  state.baseUrl = "http://127.0.0.1:8765";
  state.line = 1;
  state.seen = {"a", "b", "c", "d", "e", "f"};
  state.position = 5;
  state.listed.resize(17);
  return state;
}

TEST(SavedRunChoiceTest, AsksOnlyForTheSameKeywordsAndAddress) {
  using Kind = SavedRunChoice::Kind;
  struct Case {
    const char* name;
    SavedRun saved;
    std::string keywords;
    Kind kind;
    std::string text;  // the question or the status, UTF-8
  };
  // Byte for byte the keywordText of Stopped(). The "other keywords" case passes only its first
  // keyword, so a saved run whose keywords merely begin the same way is not offered.
  const std::string keywords = Gbk("冰箱\r\n手机");
  const Case cases[] = {
      {"none saved", {}, keywords, Kind::kStartAnew, ""},
      {"the same run", {Stopped(), std::nullopt, {}}, keywords, Kind::kAsk,
       "继续上次的采集（第 2 个关键词，已搜 5 个词，已采集 17 条）"},
      {"other keywords", {Stopped(), std::nullopt, {}}, Gbk("冰箱"), Kind::kStartAnew, ""},
      {"a damaged file", {std::nullopt, StateFileFault::kGarbage, L"C:\\runs\\a.journal.bad1"}, keywords,
       Kind::kSetAside, "运行状态：上次采集的记录已损坏，已移到 C:\\runs\\a.journal.bad1；再按开始将重新采集"},
      {"another version", {std::nullopt, StateFileFault::kOtherVersion, L"C:\\runs\\a.journal.bad2"}, keywords,
       Kind::kSetAside, "运行状态：上次采集的记录来自其他版本，已移到 C:\\runs\\a.journal.bad2；再按开始将重新采集"},
      {"a file held open", {std::nullopt, StateFileFault::kUnreadable, {}}, keywords, Kind::kSetAside,
       "运行状态：上次采集的记录无法读取，无法移开；再按开始将重新采集"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SavedRunChoice choice = ChooseOnStart(c.saved, c.keywords, "http://127.0.0.1:8765");
    EXPECT_EQ(choice.kind, c.kind);
    // A kAsk choice is judged by its question and every other kind by its status; both go through
    // Utf8 before the comparison.
    EXPECT_EQ(Utf8(c.kind == Kind::kAsk ? choice.question : choice.status), c.text);
    // The saved state comes back only with kAsk; start-anew and set-aside choices carry none.
    EXPECT_EQ(choice.state != nullptr, c.kind == Kind::kAsk);
  }
  // The same saved run with only the port changed, from 8765 to 8766, must start anew, so the
  // address has to match as well as the keywords.
  const SavedRunChoice otherAddress =
      ChooseOnStart({Stopped(), std::nullopt, {}}, keywords, "http://127.0.0.1:8766");
  EXPECT_EQ(otherAddress.kind, Kind::kStartAnew);
}

}  // namespace
}  // namespace tandrel

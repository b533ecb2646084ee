// The console harvester's progress line: its text and its pace.
#include <gtest/gtest.h>

#include "app/progress_line.h"
#include "base/text_conversion.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;

TEST(ProgressLine, TellsLineWordsPagesTitlesAndFailures) {
  const HarvestProgress p{.line = 2, .lines = 3, .wordsSearched = 14, .wordsWaiting = 40, .pages = 70,
                          .titles = 85, .failed = 1};
  EXPECT_EQ(WideToUtf8(ProgressLine::Text(p)), "关键词 2/3  搜索词 已搜 14 待搜 40  页面 70  标题 85  失败 1");
}

// The cases sit on each boundary: 59999 ms truncates to 0:59 rather than rounding up, and an hours
// field appears only from 3600 s, so 36065 s reads 10:01:05.
TEST(ProgressLine, TheWindowsTextIsNarrowerAndAddsTheTimeSoFar) {
  const HarvestProgress p{.line = 1, .lines = 1, .pages = 5, .titles = 9};
  const struct {
    std::chrono::milliseconds elapsed;
    const char* time;
  } cases[] = {{0ms, "0:00"}, {59999ms, "0:59"}, {60s, "1:00"}, {754s, "12:34"}, {3599s, "59:59"},
               {3600s, "1:00:00"}, {36065s, "10:01:05"}};
  for (const auto& c : cases) {
    EXPECT_EQ(WideToUtf8(ProgressLine::Text(p, c.elapsed)),
              std::string("关键词 1/1  已搜 0 待搜 0  页面 5  标题 9  失败 0  用时 ") + c.time);
  }
}

// The gap is measured from the last update that was shown: held-back calls at 100 and 249 ms do
// not restart it, so 250 ms passes.
TEST(ProgressLine, AtMostFourTimesASecondAndOnlyOnChange) {
  ProgressLine line;
  const ProgressLine::Clock::time_point t0{};
  HarvestProgress p{.line = 1, .lines = 1};
  EXPECT_TRUE(line.Update(p, t0));  // the first at once
  p.pages = 1;
  EXPECT_FALSE(line.Update(p, t0 + 100ms));
  EXPECT_FALSE(line.Update(p, t0 + 249ms));
  EXPECT_TRUE(line.Update(p, t0 + 250ms));
  // The 250 ms gap has passed here, but unchanged progress is still not shown.
  EXPECT_FALSE(line.Update(p, t0 + 900ms));  // nothing new
  p.pages = 2;
  // A shown update returns its text, which must carry the new page count.
  const auto shown = line.Update(p, t0 + 900ms);
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->find(L"\u9875\u9762 2"), std::wstring::npos);
}

}  // namespace
}  // namespace tandrel

// What a run writes and lists: only new titles across runs, and UTF-8 titles
// that keep characters GBK lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/harvest_run.h"
#include "tests/app/harvest_test_support.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"

namespace tandrel {
namespace {

using testing::Gbk;
using testing::RecordingControls;
using testing::ResultPage;

constexpr char kMark[] = "\xEF\xBB\xBF";
// U+1F600 and U+1F601: surrogate pairs in UTF-16, no GBK form.
constexpr char kGrin[] = "\xF0\x9F\x98\x80";
constexpr char kBeam[] = "\xF0\x9F\x98\x81";

// Also records what the list was given as UTF-8.
class ShowingControls : public RecordingControls {
 public:
  using RecordingControls::RecordingControls;
  void SetCellUtf8Text(int row, int column, std::string_view utf8) override {
    {
      std::lock_guard lock(mutex_);
      if (column == 2) shown_.emplace_back(utf8);
    }
    RecordingControls::SetCellUtf8Text(row, column, utf8);
  }
  std::vector<std::string> Shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<std::string> Statuses() {
    std::vector<std::string> statuses;
    for (const std::string& line : LogLines()) {
      if (line.rfind("status ", 0) == 0) statuses.push_back(line.substr(7));
    }
    return statuses;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

class HarvestOutputTest : public testing::ServedHarvestTest {
 protected:
  HarvestOutputTest() : ServedHarvestTest("output") {}

  // First-page titles (UTF-8) for a search word (UTF-8).
  void Serve(const std::string& word, std::vector<std::string> titles) {
    std::lock_guard lock(mutex_);
    pages_[word] = std::move(titles);
  }
  ScriptedResponse Answer(const RecordedRequest& request) override {
    const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("?");
    const std::string page = searchdemo::QueryValue(request.Query(), "pn").value_or("");
    std::lock_guard lock(mutex_);
    searched_.push_back(word);
    const auto it = pages_.find(word);
    const bool first = page == "0" && it != pages_.end();
    return ScriptedResponse::Text(ResultPage(first ? it->second : std::vector<std::string>{}), 200,
                                  "application/json");
  }
  void Harvest(ShowingControls& controls) {
    RunCancellation cancellation;
    RunHarvest(controls, settings_, cancellation);
  }
  bool Searched(const std::string& word) {
    std::lock_guard lock(mutex_);
    return std::find(searched_.begin(), searched_.end(), word) != searched_.end();
  }

  std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> pages_;
  std::vector<std::string> searched_;
};

TEST_F(HarvestOutputTest, NewOnlyListsAndWritesOnlyTitlesTheFileLacks) {
  settings_.newOnly = true;
  output_.Write(Gbk("手机a") + "\r\n");
  Serve("手机", {"手机a", "手机b"});
  Serve("手机a", {"手机c"});
  // The second line finds the same titles again: the file still gets each once.
  ShowingControls first(Gbk("手机\r\n手机"));
  Harvest(first);
  EXPECT_EQ(first.Shown(), (std::vector<std::string>{"手机b", "手机c"}));
  EXPECT_EQ(first.RowNumbers(), (std::vector<std::string>{"1", "2"}));
  const std::string after = Gbk("手机a") + "\r\n" + Gbk("手机b") + "\r\n" + Gbk("手机c") + "\r\n";
  EXPECT_EQ(output_.Bytes(), after);
  // A known title is still searched, so the crawl reaches what lies behind it.
  EXPECT_TRUE(Searched("手机a"));

  ShowingControls again(Gbk("手机"));
  Harvest(again);
  EXPECT_TRUE(again.Shown().empty());
  EXPECT_EQ(output_.Bytes(), after);
  EXPECT_EQ(again.StatusUtf8(), "运行状态：任务完成");
}

TEST_F(HarvestOutputTest, NewOnlyRunDoesNotStartWhenTheFileCannotBeRead) {
  settings_.newOnly = true;
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);  // a folder cannot be read as a file
  settings_.outputPath = folder;
  ShowingControls controls(Gbk("手机"));
  controls.SetRows({"kept"});
  Harvest(controls);
  EXPECT_EQ(controls.TitlesUtf8(), std::vector<std::string>{"kept"});
  EXPECT_EQ(controls.StatusUtf8(), "运行状态：无法读取输出文件，任务未开始 " + GbkToUtf8(WideToGbk(folder)));
  EXPECT_FALSE(controls.StartDisabled());
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(HarvestOutputTest, Utf8TitlesKeepEveryCharacterFromPageToFileListAndSearch) {
  settings_.outputEncoding = OutputEncoding::kUtf8;
  const std::string grin = std::string("手机 ") + kGrin;
  const std::string beam = std::string("手机") + kBeam;
  Serve("手机", {grin, beam, "手机a"});
  Serve(std::string("手机") + kGrin, {std::string("手机") + kGrin + "2"});
  ShowingControls controls(Gbk("手机"));
  Harvest(controls);
  // Two titles that differ only in a character GBK lacks are two titles.
  const std::vector<std::string> listed = {std::string("手机") + kGrin, beam, "手机a",
                                           std::string("手机") + kGrin + "2"};
  EXPECT_EQ(controls.Shown(), listed);
  std::string file = kMark;
  for (const std::string& title : listed) file += title + "\r\n";
  EXPECT_EQ(output_.Bytes(), file);
  EXPECT_EQ(controls.Statuses().size(), 2u);  // the line and the end: the file was new

  // The file keeps its encoding whatever a later run is set to.
  settings_.outputEncoding = OutputEncoding::kGbk;
  Serve("手机", {"手机z"});
  ShowingControls later(Gbk("手机"));
  Harvest(later);
  EXPECT_EQ(output_.Bytes(), file + "手机z\r\n");
  EXPECT_EQ(later.Statuses().front(), "运行状态：输出文件已是 UTF-8 编码，标题按此编码写入");
}

TEST_F(HarvestOutputTest, GbkFileKeepsGbkWhileTheListShowsEveryCharacter) {
  settings_.outputEncoding = OutputEncoding::kUtf8;
  output_.Write("old\r\n");
  const std::string grin = std::string("手机") + kGrin;
  Serve("手机", {grin});
  ShowingControls controls(Gbk("手机"));
  Harvest(controls);
  EXPECT_EQ(controls.Shown(), std::vector<std::string>{grin});
  EXPECT_EQ(output_.Bytes(), "old\r\n" + WideToGbk(Utf8ToWide(grin)) + "\r\n");
  const std::vector<std::string> statuses = controls.Statuses();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "运行状态：输出文件已是 GBK 编码，标题按此编码写入"), 1);
}

}  // namespace
}  // namespace tandrel

// Output that waits for its file: a line goes in whole or not at all, lines
// the file refuses wait in order and arrive once it takes them again, exactly
// once, whether the run goes on, ends or is stopped meanwhile.
#include "app/output_queue.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/harvest_run.h"
#include "app/run_control.h"
#include "base/kernel_handle.h"
#include "tests/app/harvest_test_support.h"
#include "tools/search-demo/search_demo_pages.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::Gbk;
using testing::RecordingControls;
using testing::ScratchFile;

// The real file system, but the disk takes only `budget` more bytes, or
// every write stops half way without an error.
class FaultyWriter final : public OutputWriter {
 public:
  std::optional<std::size_t> budget;
  bool shortWrites = false;

  std::unique_ptr<OutputAppend> Open(std::wstring_view path, DWORD& error) override {
    std::unique_ptr<OutputAppend> file = FileOutputWriter().Open(path, error);
    return file ? std::make_unique<Append>(std::move(file), *this) : nullptr;
  }

 private:
  class Append final : public OutputAppend {
   public:
    Append(std::unique_ptr<OutputAppend> file, FaultyWriter& writer) : file_(std::move(file)), writer_(writer) {}
    std::optional<std::uint64_t> Size() override { return file_->Size(); }
    bool EndsWithLineEnd() override { return file_->EndsWithLineEnd(); }
    bool IsOnlyMark() override { return file_->IsOnlyMark(); }
    bool CutBack(std::uint64_t size) override { return file_->CutBack(size); }
    OutputWrite Write(std::string_view bytes) override {
      if (writer_.shortWrites) {
        file_->Write(bytes.substr(0, bytes.size() / 2));
        return {bytes.size() / 2, 0};
      }
      if (!writer_.budget || *writer_.budget >= bytes.size()) {
        if (writer_.budget) *writer_.budget -= bytes.size();
        return file_->Write(bytes);
      }
      const std::size_t part = std::exchange(*writer_.budget, 0);
      file_->Write(bytes.substr(0, part));
      return {part, ERROR_DISK_FULL};
    }

   private:
    std::unique_ptr<OutputAppend> file_;
    FaultyWriter& writer_;
  };
};

TEST(OutputQueue, AFileThatFailsPartWayNeverHoldsPartOfALineAndTakesTheWaitingLinesLater) {
  const std::vector<std::string> titles = {Gbk("手机坏了"), "ab", Gbk("冰箱漏水怎么办"), Gbk("电脑")};
  const std::string first = Gbk("手机坏了") + "\r\n";
  const struct {
    const char* name;
    std::string before;
    OutputEncoding encoding;
    std::optional<std::size_t> budget;
    bool shortWrites;
  } cases[] = {
      {"disk fills inside a two-byte character of the second line", "", OutputEncoding::kGbk, first.size() + 3, false},
      {"disk fills exactly at a line's end", "", OutputEncoding::kGbk, first.size(), false},
      {"disk fills inside the byte-order mark", "", OutputEncoding::kUtf8, 2, false},
      {"disk fills in the line end put after a line already there", "old", OutputEncoding::kGbk, 1, false},
      {"every write stops half way", "x\r\n", OutputEncoding::kGbk, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFile file("queue-faulty");
    if (!c.before.empty()) file.Write(c.before);
    // The file as it must be with the first n titles in.
    const auto whole = [&](std::size_t n) {
      std::string bytes = c.before;
      if (n > 0 && c.encoding == OutputEncoding::kUtf8 && bytes.empty()) bytes += kUtf8ByteOrderMark;
      if (n > 0 && !bytes.empty() && bytes.back() != '\n' && bytes != kUtf8ByteOrderMark) bytes += "\r\n";
      for (std::size_t i = 0; i < n; ++i) bytes += titles[i] + "\r\n";
      return bytes;
    };
    FaultyWriter writer;
    writer.budget = c.budget;
    writer.shortWrites = c.shortWrites;
    OutputQueue queue(file.Path(), writer, 1h);  // retried by hand
    for (std::size_t i = 0; i + 1 < titles.size(); ++i) {
      queue.Add(titles[i], c.encoding);
      EXPECT_EQ(file.Bytes(), whole(queue.Written())) << "after title " << i;
    }
    EXPECT_GT(queue.Waiting(), 0u);
    EXPECT_EQ(queue.Report().fault, OutputFault::kDiskFull);
    EXPECT_FALSE(queue.Retry());
    EXPECT_EQ(file.Bytes(), whole(queue.Written()));

    // Space again: the waiting lines go in first, in order, then the next.
    writer.budget.reset();
    writer.shortWrites = false;
    EXPECT_EQ(queue.Add(titles.back(), c.encoding), OutputFault::kDiskFull);  // behind the waiting ones
    EXPECT_TRUE(queue.Retry());
    EXPECT_EQ(file.Bytes(), whole(titles.size()));
    EXPECT_EQ(queue.Written(), titles.size());
  }
}

// Holds a file open without sharing, as a spreadsheet or an editor does.
class FileHolder {
 public:
  // Waits for the file to be free of other handles (an append under way) first.
  explicit FileHolder(const std::wstring& path) {
    Eventually([&] {
      file_ = KernelHandle(
          CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      return static_cast<bool>(file_);
    });
    EXPECT_TRUE(file_) << "the file could not be held";
  }
  void Release() { file_.reset(); }

 private:
  KernelHandle file_;
};

// A search service where "k" and every word up to four characters finds ten
// titles on its first page (110 titles in all), each page a little slow.
class OutputQueueRunTest : public testing::ServedHarvestTest {
 protected:
  OutputQueueRunTest() : ServedHarvestTest("queue-run") {}

  ScriptedResponse Answer(const RecordedRequest& request) override {
    return testing::TenTitlesPerShortWord(request, endless_, 4ms);
  }

  [[nodiscard]] std::vector<std::string> FileLines() const {
    std::vector<std::string> lines;
    const std::string bytes = output_.Bytes();
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back("torn: " + bytes.substr(at));
        break;
      }
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  bool FileHasLines(std::size_t n) const { return FileLines().size() >= n; }

  bool endless_ = false;
};

TEST_F(OutputQueueRunTest, AFileHeldOpenMidRunGetsEveryTitleInOrderExactlyOnce) {
  RecordingControls controls("k");
  std::thread run([&] {
    RunCancellation cancellation;
    RunHarvest(controls, settings_, cancellation);
  });
  ASSERT_TRUE(Eventually([&] { return FileHasLines(10); }));
  FileHolder holder(output_.Path());
  std::this_thread::sleep_for(3s);
  const std::size_t linesWhileHeld = FileLines().size();
  holder.Release();
  run.join();

  const std::vector<std::string> listed = controls.TitlesUtf8();
  EXPECT_EQ(listed.size(), 110u);
  EXPECT_LT(linesWhileHeld, listed.size()) << "the run was over before the file was held";
  EXPECT_EQ(FileLines(), listed);
  const std::vector<std::string> log = controls.LogLines();
  const auto said = [&](const std::string& part) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(said("运行状态：输出文件被占用，")) << "the status line never told why titles wait";
  EXPECT_TRUE(said("条标题已写入")) << "the status line never told the waiting titles were written";
  EXPECT_EQ(log.back(), "status 运行状态：任务完成");
}

TEST_F(OutputQueueRunTest, AStoppedRunsWaitingTitlesStillArriveWhenTheFileIsFree) {
  endless_ = true;
  auto output = std::make_shared<OutputQueue>(output_.Path(), FileOutputWriter(), 50ms);
  settings_.output = output;
  auto controls = std::make_shared<RecordingControls>("k");
  ASSERT_TRUE(StartHarvest(controls, settings_));
  ASSERT_TRUE(Eventually([&] { return FileHasLines(10); }));
  FileHolder holder(output_.Path());
  ASSERT_TRUE(Eventually([&] { return output->Waiting() >= 5; }));
  StopHarvest(*controls);  // never waits for the file
  ASSERT_TRUE(Eventually([] { return LiveHarvestWorkers() == 0; }));
  const std::vector<std::string> listed = controls->TitlesUtf8();
  EXPECT_GT(output->Waiting(), 0u);
  EXPECT_LT(FileLines().size(), listed.size());

  holder.Release();
  EXPECT_TRUE(output->WaitUntilWritten(30s));
  EXPECT_EQ(FileLines(), listed);
  EXPECT_EQ(output->Written(), listed.size());
}

}  // namespace
}  // namespace tandrel

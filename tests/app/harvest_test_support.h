// Shared by the harvest tests: a window stand-in that records every control
// operation, search pages as the service sends them, and scratch files.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/harvest_run.h"
#include "base/text_conversion.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"

namespace tandrel::testing {

inline std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

inline std::string Utf8(std::string_view gbk) { return GbkToUtf8(gbk); }

// A program built beside the test program, by its path relative to it.
inline std::wstring ProgramBesideTests(std::wstring_view relative) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  path.resize(path.find_last_of(L"\\/") + 1);
  return path.append(relative);
}

// One line of the log per control operation; rows keep their cells.
class RecordingControls : public LockedHarvestControls {
 public:
  explicit RecordingControls(std::string keywordText = {}) : keywordText_(std::move(keywordText)) {}

  std::string KeywordText() override {
    Log("text?");
    return keywordText_;
  }
  void DeleteAllRows() override {
    Log("clear");
    rows_.clear();
  }
  int InsertRow() override {
    rows_.emplace_back();
    Log("insert " + std::to_string(rows_.size()));
    return static_cast<int>(rows_.size());
  }
  void SetCellText(int row, int column, std::string_view text) override {
    Log("cell " + std::to_string(row) + "," + std::to_string(column) + " " + Utf8(text));
    if (row >= 1 && static_cast<std::size_t>(row) <= rows_.size() && (column == 1 || column == 2)) {
      rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = std::string(text);
    }
  }
  int RowCount() override { return static_cast<int>(rows_.size()); }
  void EnsureVisible(int row) override { Log("visible " + std::to_string(row)); }
  void SetStatusText(std::string_view text) override {
    Log("status " + Utf8(text));
    status_ = std::string(text);
  }
  void SetStartDisabled(bool disabled) override {
    Log(disabled ? "start disabled" : "start enabled");
    startDisabled_ = disabled;
  }
  void OutputWriteFailed(std::wstring_view path) override { Log("write failed " + Utf8(WideToGbk(path))); }

  // Everything below is read under the same lock as the batches.
  [[nodiscard]] std::vector<std::string> LogLines() {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  [[nodiscard]] std::vector<std::string> TitlesUtf8() {
    std::vector<std::string> titles;
    Apply([&] {
      for (const auto& row : rows_) titles.push_back(Utf8(row[1]));
    });
    return titles;
  }
  [[nodiscard]] std::vector<std::string> RowNumbers() {
    std::vector<std::string> numbers;
    Apply([&] {
      for (const auto& row : rows_) numbers.push_back(row[0]);
    });
    return numbers;
  }
  [[nodiscard]] std::string StatusUtf8() {
    std::string status;
    Apply([&] { status = Utf8(status_); });
    return status;
  }
  [[nodiscard]] bool StartDisabled() {
    bool disabled = false;
    Apply([&] { disabled = startDisabled_; });
    return disabled;
  }
  void SetRows(std::vector<std::string> titles) {
    Apply([&] {
      rows_.clear();
      for (auto& title : titles) rows_.push_back({std::to_string(rows_.size() + 1), title});
    });
  }
  // From now on every operation counts as late.
  void MarkStopped() { stopped_ = true; }
  [[nodiscard]] int LateOperations() const { return late_.load(); }

 private:
  void Log(std::string line) {
    if (stopped_) ++late_;
    std::lock_guard lock(logMutex_);
    log_.push_back(std::move(line));
  }

  std::string keywordText_;
  std::vector<std::array<std::string, 2>> rows_;
  std::string status_;
  bool startDisabled_ = false;
  std::mutex logMutex_;
  std::vector<std::string> log_;
  std::atomic<bool> stopped_{false};
  std::atomic<int> late_{0};
};

// A result page as the search service sends it, titles given in UTF-8.
inline std::string ResultPage(const std::vector<std::string>& titlesUtf8) {
  std::string html = "<div class=\"search-list\">";
  for (const std::string& title : titlesUtf8) {
    html += "<div class=\"search-item\"><a href=\"/question/1.html\" class=\"search-line2 g-lineclamp\">" + title +
            "</a></div>";
  }
  html += "</div>";
  return "{\"errno\":0,\"data\":{\"html\":\"" + searchdemo::JsonEscape(html) + "\"}}";
}

// The first page of "k" and of each word up to four characters lists ten
// titles (110 in all), or with `endless` every word's first page does.
inline ScriptedResponse TenTitlesPerShortWord(const RecordedRequest& request, bool endless,
                                              std::chrono::milliseconds delay) {
  const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("");
  const std::string page = searchdemo::QueryValue(request.Query(), "pn").value_or("");
  std::vector<std::string> titles;
  if (page == "0" && (endless || word.size() < 5)) {
    for (int i = 0; i < 10; ++i) titles.push_back(word + "-" + std::to_string(i));
  }
  ScriptedResponse response = ScriptedResponse::Text(ResultPage(titles), 200, "application/json");
  response.delay = delay;
  return response;
}

// A file path in the temporary folder that is removed again.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view asciiStem) : ScratchFile(std::wstring(asciiStem.begin(), asciiStem.end())) {}
  explicit ScratchFile(const std::wstring& stem) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    static std::atomic<int> counter{0};
    path_ = std::wstring(folder) + L"tandrel-" + stem + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter) + L".txt";
    DeleteFileW(path_.c_str());
  }
  ~ScratchFile() { DeleteFileW(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  [[nodiscard]] const std::wstring& Path() const { return path_; }
  [[nodiscard]] std::string Bytes() const {
    std::ifstream in(std::filesystem::path(path_), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Write(std::string_view bytes) const {
    std::ofstream out(std::filesystem::path(path_), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::wstring path_;
};

// Polls until the condition holds or the generous limit passes.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A loopback search service answering through Answer(), a run aimed at it
// without pauses, and a scratch output file.
class ServedHarvestTest : public ::testing::Test {
 protected:
  explicit ServedHarvestTest(const char* outputName) : output_(outputName) {}
  void SetUp() override {
    server_.SetHandler([this](const RecordedRequest& request) { return Answer(request); });
    ASSERT_TRUE(server_.Start());
    settings_.baseUrl = server_.BaseUrl();
    settings_.pauseMilliseconds = 0;
    settings_.outputPath = output_.Path();
  }
  void TearDown() override {
    server_.Stop();
  }
  virtual ScriptedResponse Answer(const RecordedRequest& request) = 0;

  HttpServer server_;
  HarvestSettings settings_;
  ScratchFile output_;
};

// The pages a run asked (targets) are pages of the crawl (`order`, the
// targets of a run never stopped) after the first `answered`; with `all`,
// every one of them. As sets: a page sent just before a stop may reach the
// service only after the next run has asked it again.
inline void ExpectPagesAfter(std::uint64_t answered, const std::vector<std::string>& order,
                             std::vector<std::string> asked, bool all) {
  std::vector<std::string> left(order.begin() + static_cast<std::ptrdiff_t>(answered), order.end());
  for (std::vector<std::string>* pages : {&left, &asked}) {
    std::sort(pages->begin(), pages->end());
    pages->erase(std::unique(pages->begin(), pages->end()), pages->end());
  }
  if (all) {
    EXPECT_EQ(asked, left);
  } else {
    EXPECT_TRUE(std::includes(left.begin(), left.end(), asked.begin(), asked.end()))
        << "a page answered before the stop was asked again";
  }
}

}  // namespace tandrel::testing

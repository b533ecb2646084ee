// Appending titles to the output file: whole lines only, whoever else appends.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/harvest_run.h"
#include "app/output_survey.h"
#include "base/kernel_handle.h"
#include "tests/app/harvest_test_support.h"

namespace tandrel {
namespace {

using testing::Gbk;
using testing::ScratchFile;

TEST(OutputFile, TitleNeverJoinsALineAlreadyThere) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"new file", "", "t\r\n"},
      {"ends with CR LF", "a\r\n", "a\r\nt\r\n"},
      {"ends with a lone LF", "a\n", "a\nt\r\n"},
      {"last line unended", "a", "a\r\nt\r\n"},
      {"ends with a lone CR", "a\r", "a\r\r\nt\r\n"},
  };
  for (const auto& c : cases) {
    ScratchFile file("append");
    // An empty `before` is never written, so the first case appends to a file this test has not
    // written at all.
    if (!c.before.empty()) file.Write(c.before);
    EXPECT_TRUE(AppendTitleLine(file.Path(), "t", OutputEncoding::kGbk)) << c.name;
    EXPECT_EQ(file.Bytes(), c.after) << c.name;
  }
}

// Under kUtf8 the mark goes first only when the file is empty or holds nothing but the mark; any
// other bytes are lines, so the rule for adding a CR LF after an unended last line still holds.
TEST(OutputFile, Utf8TitlesStartANewFileWithTheMark) {
  const std::string mark = "\xEF\xBB\xBF";
  // A title with no GBK form shows that kUtf8 writes the title's bytes unchanged.
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, no GBK form
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"new file", "", mark + "a" + emoji + "\r\n"},
      {"only the mark", mark, mark + "a" + emoji + "\r\n"},
      {"lines already there", mark + "x\r\n", mark + "x\r\na" + emoji + "\r\n"},
      // Three bytes that are not the mark are a line like any other.
      {"three bytes, last line unended", "xyz", "xyz\r\na" + emoji + "\r\n"},
      {"three bytes, line ended", "xy\n", "xy\na" + emoji + "\r\n"},
  };
  for (const auto& c : cases) {
    ScratchFile file("append8");
    if (!c.before.empty()) file.Write(c.before);
    EXPECT_TRUE(AppendTitleLine(file.Path(), "a" + emoji, OutputEncoding::kUtf8)) << c.name;
    EXPECT_EQ(file.Bytes(), c.after) << c.name;
  }
}

// The file decides its encoding; only a missing or empty file takes the wanted one.
TEST(OutputSurvey, EncodingComesFromTheFileItself) {
  // `overrides` is true exactly when the encoding the file itself settles on differs from the
  // wanted one.
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no file
    OutputEncoding wanted;
    OutputEncoding used;
    bool overrides;
  } cases[] = {
      {"missing, utf-8 wanted", std::nullopt, OutputEncoding::kUtf8, OutputEncoding::kUtf8, false},
      {"empty, utf-8 wanted", "", OutputEncoding::kUtf8, OutputEncoding::kUtf8, false},
      {"missing, gbk wanted", std::nullopt, OutputEncoding::kGbk, OutputEncoding::kGbk, false},
      {"marked, gbk wanted", "\xEF\xBB\xBFx\r\n", OutputEncoding::kGbk, OutputEncoding::kUtf8, true},
      {"unmarked, utf-8 wanted", "x\r\n", OutputEncoding::kUtf8, OutputEncoding::kGbk, true},
      {"unmarked UTF-8 bytes count as GBK", "\xE6\x89\x8B\r\n", OutputEncoding::kUtf8, OutputEncoding::kGbk, true},
      {"marked, utf-8 wanted", "\xEF\xBB\xBF", OutputEncoding::kUtf8, OutputEncoding::kUtf8, false},
  };
  for (const auto& c : cases) {
    ScratchFile file("survey");
    if (c.bytes) file.Write(*c.bytes);
    // LoadKnownTitles and SurveyOutputFile are each checked against the same expectations, so the
    // two must agree on readability and encoding.
    for (bool load : {false, true}) {
      OrderedTextSet known;
      const OutputSurvey survey =
          load ? LoadKnownTitles(file.Path(), c.wanted, known) : SurveyOutputFile(file.Path(), c.wanted);
      EXPECT_TRUE(survey.readable) << c.name;
      EXPECT_EQ(survey.encoding, c.used) << c.name;
      EXPECT_EQ(survey.Overrides(c.wanted), c.overrides) << c.name;
    }
  }
}

// The expected keys keep "b" once although it appears twice, and drop the empty line between them,
// so known titles hold each line once in first-seen order.
TEST(OutputSurvey, KnownTitlesAreTheFileLinesInItsOwnBytes) {
  ScratchFile file("known");
  // Mark left out, CR LF and lone LF both end lines, empty lines skipped, last line unended.
  file.Write("\xEF\xBB\xBF" "a\xF0\x9F\x98\x80\r\nb\n\r\nb\r\nc");
  OrderedTextSet known;
  EXPECT_EQ(LoadKnownTitles(file.Path(), OutputEncoding::kGbk, known).encoding, OutputEncoding::kUtf8);
  EXPECT_EQ(known.Keys(), (std::vector<std::string>{"a\xF0\x9F\x98\x80", "b", "c"}));

  // Lines across the reading pieces (1 MiB) come whole.
  std::string big;
  // The loop adds GBK lines until there are at least 3 MiB, so some lines cross the 1 MiB reading
  // pieces. With no mark the file reads as GBK even though UTF-8 is wanted.
  for (int i = 0; big.size() < (3u << 20); ++i) big += Gbk("标题") + std::to_string(i) + "\r\n";
  file.Write(big);
  OrderedTextSet many;
  EXPECT_EQ(LoadKnownTitles(file.Path(), OutputEncoding::kUtf8, many).encoding, OutputEncoding::kGbk);
  const std::size_t lines = static_cast<std::size_t>(std::count(big.begin(), big.end(), '\n'));
  ASSERT_EQ(many.Count(), lines);
  // Sampling every 9973rd index checks both order and content across the piece boundaries without
  // comparing every line.
  for (std::size_t i = 0; i < lines; i += 9973) EXPECT_EQ(many.At(i), Gbk("标题") + std::to_string(i));
}

// "\xEF\xBB\n" is two mark bytes then LF, so it is a line. "\xE6\x89\x8B" is valid UTF-8 without
// the mark, so it counts as GBK and is kept as a title.
TEST(OutputSurvey, ThreeBytesAreTheMarkOnlyWhenTheyAreIt) {
  const struct {
    std::string bytes;
    OutputEncoding encoding;
    std::vector<std::string> known;
  } cases[] = {
      {"\xEF\xBB\xBF", OutputEncoding::kUtf8, {}},
      {"xyz", OutputEncoding::kGbk, {"xyz"}},
      {"\xEF\xBB\n", OutputEncoding::kGbk, {"\xEF\xBB"}},
      {"\xE6\x89\x8B", OutputEncoding::kGbk, {"\xE6\x89\x8B"}},
  };
  for (const auto& c : cases) {
    ScratchFile file("three");
    file.Write(c.bytes);
    // Both wanted encodings must give the same result, since a file with bytes in it decides its
    // own encoding.
    for (OutputEncoding wanted : {OutputEncoding::kGbk, OutputEncoding::kUtf8}) {
      OrderedTextSet known;
      const OutputSurvey survey = LoadKnownTitles(file.Path(), wanted, known);
      EXPECT_EQ(survey.encoding, c.encoding) << c.bytes;
      EXPECT_EQ(SurveyOutputFile(file.Path(), wanted).encoding, c.encoding) << c.bytes;
      EXPECT_EQ(known.Keys(), c.known) << c.bytes;
    }
  }
}

// readable=false keeps a path that cannot be opened apart from a missing or empty file, which the
// survey cases above report as readable.
TEST(OutputSurvey, AFileThatCannotBeReadIsNoEmptyFile) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);  // a folder cannot be opened as a file
  OrderedTextSet known;
  EXPECT_FALSE(LoadKnownTitles(folder, OutputEncoding::kGbk, known).readable);
  EXPECT_FALSE(SurveyOutputFile(folder, OutputEncoding::kGbk).readable);
}

// The file name holds characters outside GBK (é and a Thai letter); the test passes only if the
// wide path is used as given.
TEST(OutputFile, PathOutsideGbkIsWrittenAsNamed) {
  ScratchFile file(std::wstring(L"append-\u00e9\u0e01"));
  ASSERT_TRUE(AppendTitleLine(file.Path(), Gbk("手机"), OutputEncoding::kGbk));
  EXPECT_EQ(file.Bytes(), Gbk("手机") + "\r\n");
}

// Two child processes each append kLines titles of the form "tag-i" to one file at once; the file
// is then checked to be interleaved only at whole-line boundaries.
TEST(OutputFile, TwoProcessesAppendingAtOnceKeepEveryLineWhole) {
  constexpr int kLines = 10000;
  ScratchFile file("append-race");
  std::vector<KernelHandle> processes;
  for (const wchar_t* tag : {L"first", L"second"}) {
    // CreateProcessW may modify the command line, so it gets the string's writable buffer; the
    // executable and the file path are quoted because they may contain spaces.
    std::wstring commandLine = L"\"" + testing::ProgramBesideTests(L"append_child.exe") + L"\" \"" + file.Path() +
                               L"\" " + tag + L" " + std::to_wstring(kLines);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &info))
        << GetLastError();
    // The thread handle is held only so that it gets closed; only the process handle is waited on.
    KernelHandle thread(info.hThread);
    processes.emplace_back(info.hProcess);
  }
  for (const KernelHandle& process : processes) {
    ASSERT_EQ(WaitForSingleObject(process.get(), 240000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 0u);
  }
  // Every line is one whole title of one process, each title once, each
  // process's titles in its own order.
  std::istringstream lines(file.Bytes());
  // For each tag, `next` holds the index its next line must carry.
  std::map<std::string, int> next = {{"first", 0}, {"second", 0}};
  int bad = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t dash = line.find('-');
    const auto it = dash == std::string::npos ? next.end() : next.find(line.substr(0, dash));
    // getline keeps the '\r'. substr(dash + 1, size - dash - 2) drops the tag, the dash and the
    // CR: for "first-12\r" the size is 9 and the dash is at 5, so substr(6, 2) gives "12".
    if (line.empty() || line.back() != '\r' || it == next.end() ||
        line.substr(dash + 1, line.size() - dash - 2) != std::to_string(it->second)) {
      // Only the first five bad lines are reported, so a torn file does not flood the output.
      if (++bad <= 5) ADD_FAILURE() << "line " << line;
      continue;
    }
    ++it->second;
  }
  EXPECT_EQ(bad, 0);
  // Each count reaching kLines, with every line matching in sequence, means every title arrived
  // exactly once.
  EXPECT_EQ(next["first"], kLines);
  EXPECT_EQ(next["second"], kLines);
}

}  // namespace
}  // namespace tandrel

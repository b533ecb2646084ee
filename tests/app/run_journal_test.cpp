// The run's journal on disk: what it records comes back whole after any
// number of compactions and a record cut short by a crash, a file of no use
// is set aside and said why, and a resumed run settles what a killed one
// left in the output file.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/run_journal.h"
#include "base/kernel_handle.h"
#include "tests/app/harvest_test_support.h"

namespace tandrel {
namespace {

using testing::Gbk;
using testing::ScratchFile;

RunState StartedState() {
  RunState state;
  state.keywordText = Gbk("冰箱\r\n手机");
  state.baseUrl = "http://127.0.0.1:8765";
  state.outputPath = L"C:\\titles\\标题.txt";
  state.encoding = OutputEncoding::kUtf8;
  state.newOnly = true;
  state.wordCap = 999999;
  return state;
}

std::string Title(int n) { return "title " + std::to_string(n) + " " + std::string(40, 'x'); }

// What the run records of a crawl: a line, then pages whose words are
// listed or only seen, some shown with characters of their own, and writes.
void RecordCrawl(RunJournal& journal, int pages) {
  journal.Line(0);
  RunCounters counters;
  int next = 0;
  int lineStart = 0;
  for (int p = 0; p < pages; ++p) {
    counters.requests = static_cast<std::uint64_t>(p) + 1;
    if (p % 7 == 3) {
      ++counters.failed;
      counters.lastFailure = "HTTP 503";
    }
    std::vector<std::string> words = {Title(next), Title(next + 1), Title(next + 2)};
    next += 3;
    const std::vector<PageWord> added = {
        {words[0], true, {}}, {words[1], false, {}}, {words[2], true, "\xE2\x82\xAC shown"}};
    const int onLine = p - lineStart;
    journal.Page(static_cast<std::size_t>(onLine / kPagesPerWord), onLine % kPagesPerWord, counters, added);
    const std::uint64_t written = journal.State().listed.size() - (p % 2);
    journal.Written(written, written * 50);
    if (p == pages / 2) {
      journal.Line(1);  // the second line starts with no seen words
      lineStart = p + 1;
    }
  }
}

TEST(RunJournalTest, EveryRecordComesBackThroughCompactionsAndACutShortTail) {
  ScratchFile file("journal");
  RunJournal journal;
  ASSERT_TRUE(journal.Begin(file.Path(), StartedState()));
  RecordCrawl(journal, 6000);  // some megabytes of records: compacted several times
  const RunState expected = journal.State();
  ASSERT_EQ(expected.line, 1u);
  ASSERT_EQ(expected.seen.size(), 3u * (6000 - 3001));
  ASSERT_FALSE(expected.listed.empty());
  const std::string bytes = file.Bytes();
  // It starts with a later state than the first: it was compacted.
  ASSERT_GT(bytes.size(), 20u);
  std::uint32_t first = 0;
  for (int k = 0; k < 4; ++k) first |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[12 + k])) << (8 * k);
  const SavedRun head = ReadJournalBytes(bytes.substr(0, 20 + first));
  ASSERT_TRUE(head.state.has_value());
  EXPECT_GT(head.state->listed.size(), 1000u) << "never compacted";

  SavedRun saved = LoadSavedRun(file.Path());
  ASSERT_TRUE(saved.state.has_value());
  EXPECT_FALSE(saved.fault.has_value());
  EXPECT_TRUE(*saved.state == expected);

  // A crash in the middle of appending a record: every cut of its bytes, and
  // bytes of no record at all, leave the state of the records before it.
  const RunState before = journal.State();
  journal.Written(before.written, 12345);
  const std::string withRecord = file.Bytes();
  const std::size_t recordSize = withRecord.size() - bytes.size();
  for (std::size_t keep = 0; keep < recordSize; ++keep) {
    saved = ReadJournalBytes(withRecord.substr(0, bytes.size() + keep));
    ASSERT_TRUE(saved.state.has_value()) << keep;
    EXPECT_TRUE(*saved.state == before) << keep;
  }
  std::string garbled = withRecord;
  garbled[garbled.size() - 3] ^= 0x40;
  saved = ReadJournalBytes(garbled);
  ASSERT_TRUE(saved.state.has_value());
  EXPECT_TRUE(*saved.state == before);
  saved = ReadJournalBytes(withRecord);
  ASSERT_TRUE(saved.state.has_value());
  EXPECT_EQ(saved.state->fileSize, 12345u);

  journal.Finish();
  EXPECT_EQ(GetFileAttributesW(file.Path().c_str()), INVALID_FILE_ATTRIBUTES) << "a finished run keeps its journal";

  // Killed after a line's last word and before the next line: the place is past the queue's end.
  RunState lineDone = StartedState();
  lineDone.seen = {"a", "b"};
  lineDone.position = 3;
  ASSERT_TRUE(journal.Begin(file.Path(), lineDone));
  saved = LoadSavedRun(file.Path());
  ASSERT_TRUE(saved.state.has_value());
  EXPECT_TRUE(*saved.state == lineDone);
  journal.Finish();
}

TEST(RunJournalTest, AFileOfNoUseIsSetAsideAndSaysWhy) {
  ScratchFile good("journal-good");
  {
    RunJournal journal;
    ASSERT_TRUE(journal.Begin(good.Path(), StartedState()));
    RecordCrawl(journal, 3);
  }
  const std::string whole = good.Bytes();
  std::string otherVersion = whole;
  otherVersion[8] = 9;
  std::string damagedSnapshot = whole;
  damagedSnapshot[30] ^= 0x01;
  struct Case {
    const char* name;
    std::string bytes;
    StateFileFault fault;
  };
  const Case cases[] = {
      {"empty", "", StateFileFault::kCutShort},
      {"cut in its header", whole.substr(0, 6), StateFileFault::kCutShort},
      {"cut in its snapshot", whole.substr(0, 40), StateFileFault::kCutShort},
      {"another version", otherVersion, StateFileFault::kOtherVersion},
      {"snapshot damaged", damagedSnapshot, StateFileFault::kGarbage},
      {"plain text", "keywords=冰箱\r\nline=3\r\n", StateFileFault::kGarbage},
      {"zeros", std::string(4096, '\0'), StateFileFault::kGarbage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFile file("journal-bad");
    file.Write(c.bytes);
    const SavedRun saved = LoadSavedRun(file.Path());
    EXPECT_FALSE(saved.state.has_value());
    ASSERT_TRUE(saved.fault.has_value());
    EXPECT_EQ(*saved.fault, c.fault);
    ASSERT_FALSE(saved.setAsideAs.empty());
    EXPECT_EQ(GetFileAttributesW(file.Path().c_str()), INVALID_FILE_ATTRIBUTES) << "still in the way";
    std::ifstream aside(std::filesystem::path(saved.setAsideAs), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.bytes) << "not the file's bytes";
    aside.close();
    DeleteFileW(saved.setAsideAs.c_str());
  }

  // Held open by another program: it cannot be read, and stays where it is.
  ScratchFile held("journal-held");
  held.Write(whole);
  {
    KernelHandle lock(CreateFileW(held.Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    const SavedRun saved = LoadSavedRun(held.Path());
    EXPECT_FALSE(saved.state.has_value());
    ASSERT_TRUE(saved.fault.has_value());
    EXPECT_EQ(*saved.fault, StateFileFault::kUnreadable);
    EXPECT_TRUE(saved.setAsideAs.empty());
  }
  EXPECT_EQ(held.Bytes(), whole);

  ScratchFile missing("journal-missing");
  const SavedRun none = LoadSavedRun(missing.Path());
  EXPECT_FALSE(none.state.has_value());
  EXPECT_FALSE(none.fault.has_value());
}

TEST(RunJournalTest, TheStateFileIsKeyedByTheOutputFilesFullPath) {
  const std::wstring folder = L"C:\\state";
  EXPECT_EQ(RunStateFile(folder, L"C:\\out\\titles.txt"), RunStateFile(folder, L"c:\\OUT\\sub\\..\\Titles.TXT"));
  EXPECT_NE(RunStateFile(folder, L"C:\\out\\titles.txt"), RunStateFile(folder, L"C:\\out\\titles2.txt"));
  EXPECT_EQ(RunStateFile(folder, L"C:\\out\\titles.txt").rfind(L"C:\\state\\", 0), 0u);
}

// What a killed run may have left after the last size the journal knows:
// whole lines of the pending titles, the start of one, or bytes of its own.
TEST(RunJournalTest, PendingTitlesAKilledRunWroteAreSettled) {
  const std::vector<ListedTitle> pending = {{Gbk("冰箱漏水"), {}}, {Gbk("冰箱不制冷"), {}}, {"fridge", {}}};
  const std::string known = Gbk("旧标题") + "\r\n";
  const std::string line0 = pending[0].title + "\r\n";
  const std::string line1 = pending[1].title + "\r\n";
  struct Case {
    const char* name;
    std::string before;  // the file as the journal knows it
    std::string after;   // what the killed run added
    OutputEncoding encoding;
    std::size_t whole;
    std::string left;  // the file afterwards
  };
  const std::string bom(kUtf8ByteOrderMark);
  const Case cases[] = {
      {"nothing", known, "", OutputEncoding::kGbk, 0, known},
      {"one whole line", known, line0, OutputEncoding::kGbk, 1, known + line0},
      {"two whole lines", known, line0 + line1, OutputEncoding::kGbk, 2, known + line0 + line1},
      {"one whole, the next torn in a character", known, line0 + line1.substr(0, 3), OutputEncoding::kGbk, 1,
       known + line0},
      {"torn before its line end", known, line0.substr(0, line0.size() - 1), OutputEncoding::kGbk, 0, known},
      {"torn after the line end it put first", known.substr(0, known.size() - 2), "\r\n" + line0.substr(0, 2),
       OutputEncoding::kGbk, 0, known.substr(0, known.size() - 2)},
      {"whole after the line end it put first", known.substr(0, known.size() - 2), "\r\n" + line0,
       OutputEncoding::kGbk, 1, known + line0},
      {"a new UTF-8 file's mark and a whole line", "", bom + line0, OutputEncoding::kUtf8, 1, bom + line0},
      {"a new UTF-8 file's mark and a torn line", "", bom + line0.substr(0, 4), OutputEncoding::kUtf8, 0, ""},
      {"another program's line", known, "someone else\r\n", OutputEncoding::kGbk, 0, known + "someone else\r\n"},
      {"another program's open line", known, "some", OutputEncoding::kGbk, 0, known + "some"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFile output("settle");
    output.Write(c.before + c.after);
    EXPECT_EQ(SettlePendingTitles(output.Path(), c.before.size(), pending, c.encoding), c.whole);
    EXPECT_EQ(output.Bytes(), c.left);
  }
  // A file cut back below what the journal knows is left alone.
  ScratchFile shorter("settle-shorter");
  shorter.Write("ab");
  EXPECT_EQ(SettlePendingTitles(shorter.Path(), 10, pending, OutputEncoding::kGbk), 0u);
  EXPECT_EQ(shorter.Bytes(), "ab");
}

}  // namespace
}  // namespace tandrel

// Writing Tandrel.ini back: only the values asked for change, and what the
// reader then takes is what was written.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_writer.h"
#include "app/text_file.h"
#include "tests/support/gbk_text.h"

namespace tandrel {
namespace {

using testsupport::BytesOf;
using testsupport::Gbk;
using testsupport::Utf16WithBom;

// Folder passed to ParseSettings with each set of written bytes below.
const std::wstring kDir = L"C:\\Programs\\Tandrel";

// Copies the bytes one for one into a std::string, with no decoding, so EXPECT_EQ can compare the
// writer's output with plain literals and print any difference.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A user's file: comments, a key this program does not know, an odd key
// spelling, LF line ends and no line end at the very end.
constexpr char kUserFile[] =
    "; my settings\n"
    "[search]\n"
    "; the site\n"
    "Address = http://old.example.com\n"
    "colour=blue\n"
    "pause=200\n"
    "\n"
    "[extra]\n"
    "keep=me";

TEST(SettingsWriter, ChangesOnlyTheValuesAndKeepsCommentsUnknownKeysAndLineEnds) {
  // Each entry is section, key and value. The first two change existing lines; the last two
  // exercise both insertion cases.
  const std::vector<SettingValue> values = {
      {L"search", L"address", L"https://new.example.com"},
      {L"search", L"pause", L"0"},
      {L"search", L"retries", L"4"},       // missing: after the section's last key
      {L"output", L"new_only", L"1"},      // missing section: at the end
  };
  // "retries=4" lands right after "pause", before the blank line that ends [search]. "keep=me"
  // gains the missing "\n" so that a blank line and the new [output] section can follow it.
  EXPECT_EQ(AsText(UpdateSettingsBytes(BytesOf(kUserFile), values)),
            "; my settings\n"
            "[search]\n"
            "; the site\n"
            "Address =https://new.example.com\n"
            "colour=blue\n"
            "pause=0\n"
            "retries=4\n"
            "\n"
            "[extra]\n"
            "keep=me\n"
            "\n"
            "[output]\n"
            "new_only=1\n");
}

// The file has two [search] sections: "pause" is in the first, "retries" only in the second.
TEST(SettingsWriter, TheValueTheReaderTakesIsTheOneWritten) {
  // The reader takes a key's first line, in any section of the name; a later
  // duplicate stays as it is.
  constexpr char file[] = "[search]\r\npause=5\r\npause=6\r\n[output]\r\n[search]\r\nretries=1\r\n";
  const std::vector<SettingValue> values = {{L"search", L"pause", L"7"}, {L"search", L"retries", L"3"}};
  const std::vector<std::uint8_t> bytes = UpdateSettingsBytes(BytesOf(file), values);
  // Only the first "pause" line changes; "pause=6" is left as it is. "retries" is updated in place
  // in the second [search] section, not appended.
  EXPECT_EQ(AsText(bytes), "[search]\r\npause=7\r\npause=6\r\n[output]\r\n[search]\r\nretries=3\r\n");
  const AppSettings read = ParseSettings(bytes, kDir);
  EXPECT_EQ(read.pauseMilliseconds, 7u);
  EXPECT_EQ(read.retries, 3u);
}

// An ANSI file read as GBK, a UTF-8 file with its mark and a UTF-16 file with its mark each get a
// Chinese path written in. The sniffed encoding, the decoded text and the parsed value must all
// survive.
TEST(SettingsWriter, KeepsTheFilesEncoding) {
  const std::wstring path = L"D:\\\u6570\u636e\\\u6807\u9898.txt";  // D:\数据\标题.txt
  const std::vector<SettingValue> values = {{L"output", L"file", path}};
  const std::string comment = Gbk(u8"; 设置\r\n");
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    TextEncoding encoding;
  } cases[] = {
      {"ANSI", BytesOf(comment + "[output]\r\nfile=a.txt\r\n"), TextEncoding::kGbk},
      {"UTF-8", BytesOf("\xEF\xBB\xBF; \xE8\xAE\xBE\xE7\xBD\xAE\r\n[output]\r\nfile=a.txt\r\n"), TextEncoding::kUtf8},
      {"UTF-16", Utf16WithBom(L"; \u8bbe\u7f6e\r\n[output]\r\nfile=a.txt\r\n"), TextEncoding::kUtf16},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = UpdateSettingsBytes(c.bytes, values);
    EXPECT_EQ(SettingsFileEncoding(bytes), c.encoding) << c.name;
    // value_or(L"?") turns a failed decode into a mismatch rather than an exception.
    EXPECT_EQ(DecodeText(bytes, c.encoding).value_or(L"?"), L"; \u8bbe\u7f6e\r\n[output]\r\nfile=" + path + L"\r\n")
        << c.name;
    EXPECT_EQ(ParseSettings(bytes, kDir).outputFile, path) << c.name;
  }
}

// SettingsFileEncoding reads unmarked UTF-8 as GBK, so this passes only if the rewritten file
// carries the UTF-8 mark.
TEST(SettingsWriter, AValueGbkCannotHoldTurnsAnAnsiFileIntoUtf8RatherThanLosingIt) {
  const std::wstring path = L"C:\\\U0001F600.txt";  // an emoji
  const std::vector<SettingValue> values = {{L"output", L"file", path}};
  const std::vector<std::uint8_t> bytes = UpdateSettingsBytes(BytesOf("[output]\r\nfile=a.txt\r\n"), values);
  EXPECT_EQ(SettingsFileEncoding(bytes), TextEncoding::kUtf8);
  EXPECT_EQ(ParseSettings(bytes, kDir).outputFile, path);
}

// With no existing bytes the writer starts a file with no mark and CRLF line ends.
TEST(SettingsWriter, ANewFileIsAnsiWithCrLf) {
  const std::vector<SettingValue> values = {{L"search", L"pause", L"9"}};
  EXPECT_EQ(AsText(UpdateSettingsBytes({}, values)), "[search]\r\npause=9\r\n");
}

// Each test works in a temporary folder named with the process id. TearDown deletes the settings
// file, its ".new" sibling and then the folder; RemoveDirectoryW succeeds only if the folder is
// empty by then.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    dir_ = std::wstring(temp) + L"tandrel-settings-writer-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir_.c_str(), nullptr);
    path_ = dir_ + L"\\Tandrel.ini";
  }
  void TearDown() override {
    DeleteFileW(path_.c_str());
    DeleteFileW((path_ + L".new").c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  std::wstring dir_;
  std::wstring path_;
};

// SaveSettingsValues returns 0 on success and nonzero otherwise. The first call creates the file;
// the second merges into what the first wrote.
TEST_F(SettingsFileTest, SavesIntoTheFileAndLeavesNoTemporaryBehind) {
  const std::vector<SettingValue> values = {{L"search", L"pause", L"1"}};
  ASSERT_EQ(SaveSettingsValues(path_, values), 0u);  // created
  const std::vector<SettingValue> more = {{L"search", L"retries", L"5"}};
  ASSERT_EQ(SaveSettingsValues(path_, more), 0u);
  EXPECT_EQ(AsText(ReadFileBytes(path_, 4096).bytes), "[search]\r\npause=1\r\nretries=5\r\n");
  // INVALID_FILE_ATTRIBUTES means no file of that name is left.
  EXPECT_EQ(GetFileAttributesW((path_ + L".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenIsReportedAndKept) {
  const std::vector<SettingValue> values = {{L"search", L"pause", L"1"}};
  // A folder where the file should be: nothing can replace it.
  ASSERT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
  // A directory sits at the target path, so the save must report a nonzero result and leave the
  // directory in place.
  EXPECT_NE(SaveSettingsValues(path_, values), 0u);
  EXPECT_NE(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // Removing this folder here leaves dir_ empty, so TearDown can delete it.
  RemoveDirectoryW(path_.c_str());
  // A folder that does not exist.
  EXPECT_NE(SaveSettingsValues(dir_ + L"\\missing\\Tandrel.ini", values), 0u);
}

}  // namespace
}  // namespace tandrel

// Keyword lists dropped onto the keyword box.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/keyword_file.h"
#include "tests/support/gbk_text.h"

namespace tandrel {
namespace {

using testsupport::BytesOf;
using testsupport::Utf16WithBom;

// Every case must decode to the same wide text: lines joined by CR LF with no final separator,
// inner spaces kept, and lines holding only ASCII spaces, tabs or U+3000 left out. The cases cover
// GBK without a BOM, UTF-8 with and without a BOM, and UTF-16 with a BOM, ending lines with CR LF,
// LF or a lone CR, with or without a final line end.
TEST(KeywordFile, EveryEncodingGivesTheSameLines) {
  const std::wstring expected = L"手机 壳\r\nWiFi\r\n冰箱漏水";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"GBK, CR LF", BytesOf("\xCA\xD6\xBB\xFA \xBF\xC7\r\nWiFi\r\n\xB1\xF9\xCF\xE4\xC2\xA9\xCB\xAE\r\n")},
      {"UTF-8 with BOM, LF", BytesOf("\xEF\xBB\xBF\xE6\x89\x8B\xE6\x9C\xBA \xE5\xA3\xB3\nWiFi\n"
                                  "\xE5\x86\xB0\xE7\xAE\xB1\xE6\xBC\x8F\xE6\xB0\xB4")},
      {"UTF-8 without BOM", BytesOf("\xE6\x89\x8B\xE6\x9C\xBA \xE5\xA3\xB3\nWiFi\n"
                                  "\xE5\x86\xB0\xE7\xAE\xB1\xE6\xBC\x8F\xE6\xB0\xB4\n")},
      {"UTF-16 with BOM, lone CR", Utf16WithBom(L"手机 壳\rWiFi\r冰箱漏水")},
      {"blank lines left out", BytesOf("\r\n\xCA\xD6\xBB\xFA \xBF\xC7\r\n   \r\n\r\nWiFi\n\t\n"
                                     "\xB1\xF9\xCF\xE4\xC2\xA9\xCB\xAE\r\n\r\n")},
      // U+3000, the full-width blank of Chinese input methods: A1 A1 in GBK.
      {"GBK ideographic blank lines left out",
       BytesOf("\xA1\xA1\r\n\xCA\xD6\xBB\xFA \xBF\xC7\r\n\xA1\xA1\xA1\xA1\r\n \xA1\xA1\t\r\nWiFi\r\n"
               "\t\xA1\xA1 \r\n\xB1\xF9\xCF\xE4\xC2\xA9\xCB\xAE\r\n\xA1\xA1")},
      {"UTF-8 ideographic blank lines left out",
       BytesOf("\xEF\xBB\xBF\xE6\x89\x8B\xE6\x9C\xBA \xE5\xA3\xB3\n\xE3\x80\x80\n\t\xE3\x80\x80 \nWiFi\n"
               "\xE5\x86\xB0\xE7\xAE\xB1\xE6\xBC\x8F\xE6\xB0\xB4\n \xE3\x80\x80\xE3\x80\x80\t\n")},
      {"UTF-16 ideographic blank lines left out",
       Utf16WithBom(L"\x3000\r\n手机 壳\r\n\x3000 \t\x3000\r\nWiFi\r\n\t\x3000\r\n冰箱漏水\r\n")},
  };
  for (const Case& c : cases) {
    // The bytes are decoded directly, with no file involved, and every case must be accepted.
    const KeywordFile file = DecodeKeywordFile(c.bytes);
    EXPECT_EQ(file.refusal, KeywordFileRefusal::kNone) << c.name;
    EXPECT_EQ(file.text, expected) << c.name;
  }
}

// Bytes that cannot be text are refused as binary: a NUL, a GBK lead byte followed by CR or 0x7F,
// a cut-off UTF-8 sequence after its BOM, an odd byte count after a UTF-16 BOM, or control
// characters other than tabs and line breaks.
TEST(KeywordFile, BinaryBytesAreRefused) {
  const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
      {"PNG header", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}},
      {"NUL in ASCII", BytesOf(std::string("abc\0def", 7))},
      {"stray GBK lead byte", BytesOf("abc\x81\r\n")},
      {"GBK lead with 0x7F", BytesOf("a\x81\x7F")},
      {"broken UTF-8 after BOM", BytesOf("\xEF\xBB\xBF\xE6\x89")},
      {"odd UTF-16 length", {0xFF, 0xFE, 'a', 0, 'b'}},
      {"control characters in UTF-16", Utf16WithBom(std::wstring(L"a\x0001\x0002", 3))},
  };
  for (const auto& [name, bytes] : cases) {
    const KeywordFile file = DecodeKeywordFile(bytes);
    EXPECT_EQ(file.refusal, KeywordFileRefusal::kBinary) << name;
    // A refusal comes with empty text, not with part of a decode.
    EXPECT_TRUE(file.text.empty()) << name;
  }
}

// A file one byte over kMaxKeywordFileBytes is refused as too large, one exactly at the limit is
// decoded, and a missing file is reported as unreadable rather than as empty.
TEST(KeywordFile, FilesOverSixteenMegabytesAreNotRead) {
  // The folder name holds non-ASCII characters, so the wide path has to reach the file open
  // intact.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / L"tandrel-keywords-测试";
  std::filesystem::create_directories(dir);
  const std::filesystem::path big = dir / L"big.txt";
  const std::filesystem::path limit = dir / L"limit.txt";
  {
    std::ofstream(big, std::ios::binary).close();
    // Extends the empty file with zero bytes to one past the limit. Getting kTooLarge rather than
    // kBinary shows that the size is judged before the content.
    std::filesystem::resize_file(big, kMaxKeywordFileBytes + 1);
    // Exactly at the limit is read: ASCII keywords, one a line.
    std::string text(kMaxKeywordFileBytes, 'k');
    // Bytes 9, 19, 29 and so on become LF, giving lines of nine k's. Binary mode adds no CR, so
    // the file stays exactly at the limit.
    for (std::size_t i = 9; i < text.size(); i += 10) text[i] = '\n';
    std::ofstream(limit, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  EXPECT_EQ(LoadKeywordFile(big.wstring()).refusal, KeywordFileRefusal::kTooLarge);
  const KeywordFile read = LoadKeywordFile(limit.wstring());
  EXPECT_EQ(read.refusal, KeywordFileRefusal::kNone);
  // The LF endings come back as CR LF: nine k's plus CR LF, twice, is 22 characters.
  EXPECT_EQ(read.text.substr(0, 22), L"kkkkkkkkk\r\nkkkkkkkkk\r\n");
  EXPECT_EQ(LoadKeywordFile((dir / L"missing.txt").wstring()).refusal, KeywordFileRefusal::kUnreadable);
  // Deletes the folder along with both files.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tandrel

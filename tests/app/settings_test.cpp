// Settings from Tandrel.ini: each key falls back to its default on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "tests/support/gbk_text.h"

namespace tandrel {
namespace {

// The program's folder; default and relative output files are placed in it.
const std::wstring kDir = L"C:\\Programs\\Tandrel";

using testsupport::BytesOf;
using testsupport::Utf16WithBom;

TEST(Settings, DefaultsWithoutFile) {
  // Empty bytes stand for a missing file: every setting takes its default, and the output file is
  // titles.txt in kDir.
  const AppSettings s = ParseSettings({}, kDir);
  EXPECT_EQ(s.searchAddress, "http://127.0.0.1:8765");
  EXPECT_EQ(s.pauseMilliseconds, 200u);
  EXPECT_EQ(s.parallelWords, 1u);
  EXPECT_EQ(s.outputFile, L"C:\\Programs\\Tandrel\\titles.txt");
  EXPECT_EQ(s.outputEncoding, OutputEncoding::kGbk);
  EXPECT_FALSE(s.newOnly);
  for (const std::wstring& contact : s.contacts) EXPECT_TRUE(contact.empty());
}

TEST(Settings, OutputEncodingAndNewOnly) {
  // Section and key names ignore case, and spaces around '=' are trimmed. utf-8 and UTF8 both name
  // UTF-8, while any other encoding gives GBK. new_only is true only for 1, so yes reads as false.
  // The same keys under [search] are ignored.
  const struct {
    const char* file;
    OutputEncoding encoding;
    bool newOnly;
  } cases[] = {
      {"[output]\nencoding=utf-8\nnew_only=1", OutputEncoding::kUtf8, true},
      {"[output]\nEncoding = UTF8\nnew_only=0", OutputEncoding::kUtf8, false},
      {"[output]\nencoding=gbk\nnew_only=1", OutputEncoding::kGbk, true},
      {"[output]\nencoding=latin1\nnew_only=yes", OutputEncoding::kGbk, false},
      {"[search]\nencoding=utf-8\nnew_only=1", OutputEncoding::kGbk, false},
  };
  for (const auto& c : cases) {
    const AppSettings s = ParseSettings(BytesOf(c.file), kDir);
    EXPECT_EQ(s.outputEncoding, c.encoding) << c.file;
    EXPECT_EQ(s.newOnly, c.newOnly) << c.file;
  }
}

// One file with every key: a comment line, CRLF endings, a section and a key in mixed case, an
// address with a trailing slash, and all three contacts.
constexpr char kFullFile[] =
    "; comment\r\n"
    "[Search]\r\n"
    "address = https://search.example.com:8443/\r\n"
    "PAUSE=0\r\n"
    "parallel=4\r\n"
    "[output]\r\n"
    "file=D:\\data\\titles.txt\r\n"
    "[contact]\r\n"
    "qq=123456789\r\n"
    "wangwang=aliim:sendmsg?uid=cntaobao-shop\r\n"
    "site=https://tandrel.example.com\r\n";

TEST(Settings, EveryKeyReadFromAsciiAndUtf16Files) {
  const std::string ascii = kFullFile;
  // Widening char by char builds the UTF-16 copy, which works because kFullFile is ASCII. The
  // plain bytes and the BOM-led UTF-16 must give the same settings.
  const std::wstring wide(ascii.begin(), ascii.end());
  for (const std::vector<std::uint8_t>& bytes : {BytesOf(ascii), Utf16WithBom(wide)}) {
    const AppSettings s = ParseSettings(bytes, kDir);
    // The trailing slash is dropped and the port kept.
    EXPECT_EQ(s.searchAddress, "https://search.example.com:8443");
    EXPECT_EQ(s.pauseMilliseconds, 0u);
    EXPECT_EQ(s.parallelWords, 4u);
    EXPECT_EQ(s.outputFile, L"D:\\data\\titles.txt");
    // The qq number comes back wrapped in a message link, while the wangwang and site values stay
    // exactly as written.
    EXPECT_EQ(s.contacts[0], L"tencent://message/?uin=123456789&Menu=yes");
    EXPECT_EQ(s.contacts[1], L"aliim:sendmsg?uid=cntaobao-shop");
    EXPECT_EQ(s.contacts[2], L"https://tandrel.example.com");
  }
}

TEST(Settings, NonAsciiOutputPathInEveryEncoding) {
  const std::wstring expected = L"D:\\标题\\titles.txt";
  // The same path as GBK bytes without a BOM, as UTF-8 led by a BOM and as UTF-16 with a BOM. Each
  // must decode to expected, so BOM-less bytes that are not UTF-8 are read as GBK here.
  const std::vector<std::uint8_t> gbk = BytesOf("[output]\nfile=D:\\\xB1\xEA\xCC\xE2\\titles.txt\n");
  const std::vector<std::uint8_t> utf8 = BytesOf("\xEF\xBB\xBF[output]\nfile=D:\\\xE6\xA0\x87\xE9\xA2\x98\\titles.txt\n");
  const std::vector<std::uint8_t> utf16 = Utf16WithBom(L"[output]\r\nfile=" + expected + L"\r\n");
  for (const auto& bytes : {gbk, utf8, utf16}) EXPECT_EQ(ParseSettings(bytes, kDir).outputFile, expected);
}

struct FallbackCase {
  const char* name;
  const char* file;
};

// Each file damages one value; that value keeps its default, the good ones are read.
TEST(Settings, MalformedValueKeepsItsDefaultAlone) {
  // A key outside any section, or after a broken header such as "[search", is ignored until the
  // next good header. A line without '=' is skipped, and the line after it is still read.
  const FallbackCase cases[] = {
      {"no scheme", "[search]\naddress=127.0.0.1:9000\npause=50"},
      {"ftp scheme", "[search]\naddress=ftp://example.com\npause=50"},
      {"path after host", "[search]\naddress=http://example.com/search/get?x=1\npause=50"},
      {"blank in host", "[search]\naddress=http://exa mple.com\npause=50"},
      {"port out of range", "[search]\naddress=http://example.com:70000\npause=50"},
      {"empty port", "[search]\naddress=http://example.com:\npause=50"},
      {"negative pause", "[search]\npause=-5\naddress=http://h:1"},
      {"pause not a number", "[search]\npause=fast\naddress=http://h:1"},
      {"pause over an hour", "[search]\npause=3600001\naddress=http://h:1"},
      {"parallel zero", "[search]\nparallel=0\naddress=http://h:1"},
      {"key outside any section", "address=http://h:9\n[search]\npause=50"},
      {"broken section header", "[search\naddress=http://h:9\n[search]\npause=50"},
      {"line without equals", "[search]\naddress\npause=50"},
  };
  for (const FallbackCase& c : cases) {
    const AppSettings s = ParseSettings(BytesOf(c.file), kDir);
    const bool addressGood = std::string(c.file).find("address=http://h:1") != std::string::npos;
    EXPECT_EQ(s.searchAddress, addressGood ? "http://h:1" : kDefaultSearchAddress) << c.name;
    const bool pauseGood = std::string(c.file).find("pause=50") != std::string::npos;
    EXPECT_EQ(s.pauseMilliseconds, pauseGood ? 50u : 200u) << c.name;
    EXPECT_EQ(s.parallelWords, 1u) << c.name;
  }
}

// retries defaults to 2 and is taken only from 0 to 5 under [search]. 6, -1, a word, or retries
// under [output] all leave 2.
TEST(Settings, RetriesFromZeroToFiveElseTwo) {
  const struct {
    const char* file;
    std::uint32_t retries;
  } cases[] = {
      {"[search]\npause=50", 2},   {"[search]\nretries=0", 0}, {"[search]\nretries = 5", 5},
      {"[search]\nretries=6", 2},  {"[search]\nretries=-1", 2}, {"[search]\nretries=two", 2},
      {"[output]\nretries=4", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSettings(BytesOf(c.file), kDir).retries, c.retries) << c.file;
}

// One reading for the ini's proxy key and --proxy: what it names, or refused.
TEST(Settings, ProxySettingReadOrRefused) {
  // ProxySetting{} is the system setting, given by "system" in any case and with surrounding
  // spaces. A named proxy keeps only host:port, dropping an http scheme and a trailing slash. It
  // needs a port from 1 to 65535, and bracketed IPv6 hosts are kept. A second port, credentials, a
  // path, a space or a list is refused.
  const struct {
    const wchar_t* text;
    std::optional<ProxySetting> proxy;
  } cases[] = {
      {L"system", ProxySetting{}},
      {L" SYSTEM ", ProxySetting{}},
      {L"Direct", ProxySetting{ProxyKind::kDirect, ""}},
      {L"127.0.0.1:8080", ProxySetting{ProxyKind::kNamed, "127.0.0.1:8080"}},
      {L"HTTP://proxy.example.com:3128/", ProxySetting{ProxyKind::kNamed, "proxy.example.com:3128"}},
      {L"[::1]:8080", ProxySetting{ProxyKind::kNamed, "[::1]:8080"}},
      {L"", std::nullopt},
      {L"proxy.example.com", std::nullopt},       // no port
      {L"http://[::1]", std::nullopt},             // no port
      {L"proxy:0", std::nullopt},
      {L"proxy:65536", std::nullopt},
      {L"proxy:80:81", std::nullopt},
      {L"https://proxy:443", std::nullopt},        // a secure proxy is not one WinHTTP can use
      {L"socks5://proxy:1080", std::nullopt},
      {L"http://user:pw@proxy:8080", std::nullopt},
      {L"http://proxy:8080/path", std::nullopt},
      {L"pro xy:8080", std::nullopt},
      {L"proxy:8080;other:80", std::nullopt},    // a list would reach WinHTTP as one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseProxySetting(c.text), c.proxy) << std::wstring(c.text);
    if (c.proxy) {
      // Round trip: ProxySettingText of each accepted setting must parse back to the same setting.
      EXPECT_EQ(ParseProxySetting(ProxySettingText(*c.proxy)), c.proxy) << std::wstring(c.text);
    }
  }
}

// In the ini a refused or empty proxy falls back to system rather than failing, and a proxy key
// under [output] is ignored.
TEST(Settings, ProxyKeyFromTheSearchSectionElseSystem) {
  const struct {
    const char* file;
    ProxySetting proxy;
  } cases[] = {
      {"[search]\npause=50", ProxySetting{}},
      {"[search]\nproxy=direct", ProxySetting{ProxyKind::kDirect, ""}},
      {"[search]\nproxy = http://10.0.0.1:8888", ProxySetting{ProxyKind::kNamed, "10.0.0.1:8888"}},
      {"[search]\nproxy=10.0.0.1", ProxySetting{}},
      {"[search]\nproxy=", ProxySetting{}},
      {"[output]\nproxy=direct", ProxySetting{}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSettings(BytesOf(c.file), kDir).proxy, c.proxy) << c.file;
}

TEST(Settings, DamagedBytesSpoilOnlyTheirValue) {
  // An odd UTF-16 length and a GBK lead byte without trail byte.
  std::vector<std::uint8_t> odd = Utf16WithBom(L"[search]\r\npause=70\r\n");
  odd.push_back(0x41);
  EXPECT_EQ(ParseSettings(odd, kDir).pauseMilliseconds, 70u);
  // The site value holding a lone lead byte is left empty, yet the pause in the following section
  // is still read.
  const AppSettings stray = ParseSettings(BytesOf("[contact]\nsite=\x81\n[search]\npause=70\n"), kDir);
  EXPECT_EQ(stray.pauseMilliseconds, 70u);
  EXPECT_TRUE(stray.contacts[2].empty());
  // Binary garbage gives the defaults.
  const std::vector<std::uint8_t> garbage{0x00, 0xFF, 0x10, 0x80, 0x00};
  EXPECT_EQ(ParseSettings(garbage, kDir).searchAddress, kDefaultSearchAddress);
}

TEST(Settings, OutputPathsRelativeToTheProgram) {
  // A relative path is joined to kDir, quotes around a path are removed, and a UNC path is kept as
  // is. An empty value, a folder, a drive-relative path or a '?' gives the default file.
  const std::pair<const char*, std::wstring> cases[] = {
      {"out\\t.txt", L"C:\\Programs\\Tandrel\\out\\t.txt"},
      {"\"E:\\with space\\t.txt\"", L"E:\\with space\\t.txt"},
      {"\\\\server\\share\\t.txt", L"\\\\server\\share\\t.txt"},
      {"", L"C:\\Programs\\Tandrel\\titles.txt"},            // empty: default
      {"D:\\folder\\", L"C:\\Programs\\Tandrel\\titles.txt"},  // a folder is no file
      {"C:t.txt", L"C:\\Programs\\Tandrel\\titles.txt"},       // drive-relative
      {"t?.txt", L"C:\\Programs\\Tandrel\\titles.txt"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(ParseSettings(BytesOf(std::string("[output]\nfile=") + value), kDir).outputFile, expected) << value;
  }
}

// The shell opens contact targets: only links, never a program or a command line.
TEST(Settings, ContactLinksOnlyForWebAndMessengerSchemes) {
  struct Case {
    ContactKind kind;
    const wchar_t* text;
    const wchar_t* link;  // empty: refused
  };
  // A qq value must be a number: one with a leading zero is refused, and so is a three-digit one.
  // The same number is refused as wangwang. Site links keep their text as written, scheme case
  // included, and take only http, https and mailto. Paths, bare words, file:, javascript:, a
  // quote, an empty host or a tab are refused.
  const Case cases[] = {
      {ContactKind::kQq, L"10001", L"tencent://message/?uin=10001&Menu=yes"},
      {ContactKind::kQq, L"0123456", L""},
      {ContactKind::kQq, L"123", L""},
      {ContactKind::kWangwang, L"10001", L""},  // a number is a QQ only
      {ContactKind::kSite, L"http://example.com/a?b=c", L"http://example.com/a?b=c"},
      {ContactKind::kSite, L"HTTPS://example.com", L"HTTPS://example.com"},
      {ContactKind::kSite, L"mailto:me@example.com", L"mailto:me@example.com"},
      {ContactKind::kSite, L"C:\\Windows\\System32\\cmd.exe", L""},
      {ContactKind::kSite, L"calc", L""},
      {ContactKind::kSite, L"file:///C:/Windows/notepad.exe", L""},
      {ContactKind::kSite, L"javascript:alert(1)", L""},
      {ContactKind::kSite, L"http://a.com\" & calc", L""},
      {ContactKind::kSite, L"http://", L""},
      {ContactKind::kSite, L"http://a.com/\tx", L""},
  };
  // ContactLink returns an empty string for a refused target.
  for (const Case& c : cases) EXPECT_EQ(ContactLink(c.kind, c.text), c.link) << c.text;
}

}  // namespace
}  // namespace tandrel

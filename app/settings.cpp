/*
 * Reads Tandrel.ini into AppSettings. The bytes are decoded in the file's own encoding and cut
 * into section, key and value entries. Each known key's first value goes through its own parser,
 * and a value the parser refuses leaves the default in place. The parsers for addresses, proxies,
 * numbers, output paths and contact links are public, so other readers of these texts use the same
 * rules.
 */
#include "app/settings.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <vector>

#include "app/text_file.h"
#include "web/fetch_policy.h"

namespace tandrel {
namespace {

// A settings file is a few hundred bytes; anything far larger is no settings file.
constexpr std::uint64_t kSettingsFileCap = 64 * 1024;

// Blanks are space, tab, a stray byte order mark U+FEFF and the ideographic space U+3000, so a
// value typed with full-width spaces still reads.
std::wstring_view Trim(std::wstring_view text) {
  const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == 0xFEFF || c == 0x3000; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Both sides are lowered with towlower character by character, so "Search" matches "search"; texts
// of other lengths never match.
bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(x) == std::towlower(y);
         });
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && EqualsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

bool HasControlOrBlank(std::wstring_view text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c <= L' ' || c == 0x7F; });
}

// The first value of a key in a section, as GetPrivateProfileString takes it.
struct Entry {
  std::wstring section;
  std::wstring key;
  std::wstring value;
};

// Every key line under a named section is kept, in file order and with duplicates. Blank lines,
// lines starting with ';' or '#', lines without '=' and keys before any header are skipped.
std::vector<Entry> ParseEntries(std::wstring_view text) {
  std::vector<Entry> entries;
  std::wstring section;
  for (const std::wstring& raw : SplitTextLines(text)) {
    const std::wstring_view line = Trim(raw);
    if (line.empty() || line.front() == L';' || line.front() == L'#') continue;
    if (line.front() == L'[') {
      const std::size_t close = line.find(L']');
      // A broken header leaves no section, so its keys are not taken for another's.
      section = close == std::wstring_view::npos ? std::wstring() : std::wstring(Trim(line.substr(1, close - 1)));
      continue;
    }
    const std::size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos || section.empty()) continue;
    // The value is everything after the first '=', trimmed, so "a = b=c" gives key "a" and value
    // "b=c".
    entries.push_back({section, std::wstring(Trim(line.substr(0, equals))), std::wstring(Trim(line.substr(equals + 1)))});
  }
  return entries;
}

std::optional<std::wstring> Find(const std::vector<Entry>& entries, std::wstring_view section, std::wstring_view key) {
  for (const Entry& e : entries) {
    if (EqualsAsciiNoCase(e.section, section) && EqualsAsciiNoCase(e.key, key)) return e.value;
  }
  return std::nullopt;
}

// Quotes around the whole value are dropped and what they held is trimmed. A trailing slash names
// a folder, and control characters, '"', '*' and '?' name no file. A full path is kept as written,
// and any other path with a colon is refused. The rest lies beside the program: with the folder
// D:\app, "\out.txt" and "out.txt" both give D:\app\out.txt.
std::optional<std::wstring> OutputPath(std::wstring_view text, const std::wstring& programDirectory) {
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = Trim(text.substr(1, text.size() - 2));
  if (text.empty() || text.back() == L'\\' || text.back() == L'/') return std::nullopt;
  if (std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < L' ' || c == L'"' || c == L'*' || c == L'?'; })) {
    return std::nullopt;
  }
  if (IsFullPath(text)) return std::wstring(text);
  if (text.find(L':') != std::wstring_view::npos) return std::nullopt;  // "C:x" or a stream name
  if (text.front() == L'\\' || text.front() == L'/') text.remove_prefix(1);
  return programDirectory + L'\\' + std::wstring(text);
}

}  // namespace

std::optional<OutputEncoding> ParseOutputEncoding(std::wstring_view text) {
  text = Trim(text);
  if (EqualsAsciiNoCase(text, L"gbk")) return OutputEncoding::kGbk;
  if (EqualsAsciiNoCase(text, L"utf-8") || EqualsAsciiNoCase(text, L"utf8")) return OutputEncoding::kUtf8;
  return std::nullopt;
}

std::string NormaliseSearchAddress(std::wstring_view text) {
  text = Trim(text);
  std::size_t hostStart = 0;
  if (StartsWithNoCase(text, L"http://")) {
    hostStart = 7;
  } else if (StartsWithNoCase(text, L"https://")) {
    hostStart = 8;
  } else {
    return {};
  }
  while (!text.empty() && text.back() == L'/') text.remove_suffix(1);
  if (text.size() <= hostStart) return {};
  std::wstring_view authority = text.substr(hostStart);
  // Only scheme, host and port: the search path is appended to it.
  const auto allowed = [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
           c == L'-' || c == L':' || c == L'[' || c == L']';
  };
  if (!std::all_of(authority.begin(), authority.end(), allowed)) return {};
  const std::size_t bracket = authority.rfind(L']');
  const std::size_t colon = authority.rfind(L':');
  // A colon after the last ']' (or with no brackets) starts the port, which must be 1 to 65535
  // with a host before it. "[::1]:80" passes; an unbracketed second colon, as in "a:b:80", is
  // refused.
  if (colon != std::wstring_view::npos && (bracket == std::wstring_view::npos || colon > bracket)) {
    if (colon == 0 || !ParseSettingNumber(authority.substr(colon + 1), {1, 65535})) return {};
    if (bracket == std::wstring_view::npos && authority.substr(0, colon).find(L':') != std::wstring_view::npos) return {};
  }
  // All ASCII by now; the scheme in lower case, the host as written.
  std::string out(text.begin(), text.end());
  // Only ASCII has passed, so each character narrows to one byte unchanged.
  for (std::size_t i = 0; i < hostStart; ++i) out[i] = static_cast<char>(std::towlower(text[i]));
  return out;
}

std::optional<ProxySetting> ParseProxySetting(std::wstring_view text) {
  text = Trim(text);
  if (EqualsAsciiNoCase(text, L"system")) return ProxySetting{};
  if (EqualsAsciiNoCase(text, L"direct")) return ProxySetting{ProxyKind::kDirect, {}};
  if (StartsWithNoCase(text, L"http://")) text.remove_prefix(7);
  // The proxy is named by host and port alone; an address's rules check them.
  while (!text.empty() && text.back() == L'/') text.remove_suffix(1);
  if (text.find(L':') == std::wstring_view::npos || text.back() == L']') return std::nullopt;  // no port
  std::string address = NormaliseSearchAddress(L"http://" + std::wstring(text));
  if (address.empty()) return std::nullopt;
  return ProxySetting{ProxyKind::kNamed, address.substr(7)};
}

std::wstring ProxySettingText(const ProxySetting& proxy) {
  switch (proxy.kind) {
    case ProxyKind::kDirect: return L"direct";
    // The server is ASCII from NormaliseSearchAddress, so widening each byte gives the text
    // ParseProxySetting reads back.
    case ProxyKind::kNamed: return std::wstring(proxy.server.begin(), proxy.server.end());
    case ProxyKind::kSystem: break;
  }
  return L"system";
}

// A QQ number is 5 to 9 digits with no leading zero. "012345" is in range as 12345 but fails the
// zero check, then fails the scheme test. Any other text comes back as written only when it starts
// with a listed scheme, in any case, with something after it.
std::wstring ContactLink(ContactKind kind, std::wstring_view text) {
  text = Trim(text);
  if (text.empty() || HasControlOrBlank(text)) return {};
  if (kind == ContactKind::kQq && ParseSettingNumber(text, {10000, 999999999}) && text.front() != L'0') {
    return L"tencent://message/?uin=" + std::wstring(text) + L"&Menu=yes";
  }
  if (text.find_first_of(L"\"<>^`|{}\\") != std::wstring_view::npos) return {};
  static constexpr std::wstring_view kSchemes[] = {L"http://", L"https://", L"mailto:", L"tencent://", L"aliim:",
                                                   L"wangwang:"};
  for (std::wstring_view scheme : kSchemes) {
    if (StartsWithNoCase(text, scheme) && text.size() > scheme.size()) return std::wstring(text);
  }
  return {};
}

AppSettings ParseSettings(std::span<const std::uint8_t> bytes, const std::wstring& programDirectory) {
  AppSettings settings;
  settings.outputFile = programDirectory + L'\\' + kDefaultOutputFileName;
  // A damaged byte spoils one value at most, never the whole file.
  const std::wstring text = DecodeText(bytes, SettingsFileEncoding(bytes), false).value_or(std::wstring());
  const std::vector<Entry> entries = ParseEntries(text);

  if (auto address = Find(entries, L"search", L"address")) {
    if (std::string valid = NormaliseSearchAddress(*address); !valid.empty()) settings.searchAddress = valid;
  }
  if (auto pause = Find(entries, L"search", L"pause")) {
    if (auto value = ParseSettingNumber(*pause, kPauseRange)) settings.pauseMilliseconds = *value;
  }
  if (auto parallel = Find(entries, L"search", L"parallel")) {
    if (auto value = ParseSettingNumber(*parallel, kParallelRange)) settings.parallelWords = *value;
  }
  if (auto retries = Find(entries, L"search", L"retries")) {
    if (auto value = ParseSettingNumber(*retries, kRetriesRange)) settings.retries = *value;
  }
  if (auto proxy = Find(entries, L"search", L"proxy")) {
    if (auto value = ParseProxySetting(*proxy)) settings.proxy = *value;
  }
  if (auto file = Find(entries, L"output", L"file")) {
    if (auto path = OutputPath(*file, programDirectory)) settings.outputFile = *path;
  }
  if (auto encoding = Find(entries, L"output", L"encoding")) {
    if (auto value = ParseOutputEncoding(*encoding)) settings.outputEncoding = *value;
  }
  if (auto newOnly = Find(entries, L"output", L"new_only")) {
    if (auto value = ParseSettingNumber(*newOnly, {0, 1})) settings.newOnly = *value == 1;
  }
  // Contacts are indexed by ContactKind's value, so these keys follow its order: qq 0, wangwang 1,
  // site 2. A present key with a refused value sets an empty link.
  static constexpr std::wstring_view kContactKeys[kContactCount] = {L"qq", L"wangwang", L"site"};
  for (std::size_t i = 0; i < kContactCount; ++i) {
    if (auto value = Find(entries, L"contact", kContactKeys[i])) {
      settings.contacts[i] = ContactLink(static_cast<ContactKind>(i), *value);
    }
  }
  return settings;
}

AppSettings LoadSettings(const std::wstring& programDirectory) {
  const FileBytes file = ReadFileBytes(programDirectory + L'\\' + kSettingsFileName, kSettingsFileCap);
  return ParseSettings(file.bytes, programDirectory);
}

// GetModuleFileNameW fills the whole buffer when the path is longer. A length equal to the size
// therefore doubles the buffer (260, 520, ...) and tries again. 0 means failure and gives ".", as
// does a path without a slash.
std::wstring ProgramDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

// Nine digits at most keeps the value at or under 999999999, so it cannot overflow uint32. No sign
// is taken, but leading zeros are: "007" is 7.
std::optional<std::uint32_t> ParseSettingNumber(std::wstring_view text, NumberRange range) {
  text = Trim(text);
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::uint32_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - L'0');
  }
  if (value < range.low || value > range.high) return std::nullopt;
  return value;
}

bool IsFullPath(std::wstring_view path) {
  return path.size() >= 3 && ((path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
                              (path[0] == L'\\' && path[1] == L'\\'));
}

// Trims first because a form's text may carry blanks, which the ini's entries have already lost.
std::optional<std::wstring> OutputFilePath(std::wstring_view text, const std::wstring& programDirectory) {
  return OutputPath(Trim(text), programDirectory);
}

}  // namespace tandrel

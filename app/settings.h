// The window program's settings, from an optional Tandrel.ini beside it:
//
//   [search]
//   address=http://127.0.0.1:8765   scheme, host and optional port
//   pause=200                        milliseconds after each search word
//   parallel=1                       search requests in flight at once
//   retries=2                        further tries of a page that failed transiently, 0 to 5
//   proxy=system                     system, direct, host:port or http://host:port
//   [output]
//   file=C:\Users\me\titles.txt      relative paths lie beside the program
//   encoding=gbk                     gbk or utf-8 for a new file; a file keeps its own
//   new_only=0                       1: titles already in the file are not listed again
//   [contact]
//   qq=  wangwang=  site=            web or messenger links; empty does nothing
//
// The file may be ANSI (code page 936), UTF-8 with BOM or UTF-16 with BOM.
// Every key that is missing or cannot be read keeps its default, so a
// damaged file never stops the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/harvest_run.h"
#include "app/output_file.h"
#include "web/fetch_policy.h"
#include "web/proxy_setting.h"

namespace tandrel {

inline constexpr wchar_t kSettingsFileName[] = L"Tandrel.ini";
inline constexpr wchar_t kDefaultOutputFileName[] = L"titles.txt";
// The demo search service on loopback (tools/search-demo).
inline constexpr char kDefaultSearchAddress[] = "http://127.0.0.1:8765";
inline constexpr std::uint32_t kMaxPauseMilliseconds = 3600000;  // an hour

// The values a number setting takes, the same in Tandrel.ini, in the settings
// window and on the command line.
struct NumberRange {
  std::uint32_t low;
  std::uint32_t high;
};
inline constexpr NumberRange kPauseRange{0, kMaxPauseMilliseconds};
inline constexpr NumberRange kRetriesRange{0, kMaxRetries};
inline constexpr NumberRange kParallelRange{1, kMaxParallelRequests};

enum class ContactKind : int { kQq = 0, kWangwang = 1, kSite = 2 };
inline constexpr std::size_t kContactCount = 3;

struct AppSettings {
  std::string searchAddress = kDefaultSearchAddress;  // ASCII, no trailing slash
  std::uint32_t pauseMilliseconds = kDefaultPauseMilliseconds;
  std::uint32_t parallelWords = 1;
  std::uint32_t retries = kDefaultRetries;
  ProxySetting proxy;
  std::wstring outputFile;  // absolute; default: titles.txt beside the program
  OutputEncoding outputEncoding = OutputEncoding::kGbk;
  bool newOnly = false;
  // Openable links, or empty when not configured (the item then does nothing).
  std::array<std::wstring, kContactCount> contacts;
};

// Settings from the file's bytes; `programDirectory` has no trailing backslash.
[[nodiscard]] AppSettings ParseSettings(std::span<const std::uint8_t> bytes,
                                        const std::wstring& programDirectory);

// Reads Tandrel.ini from the program's directory; defaults when it is absent
// or unreadable (or larger than any sane settings file).
[[nodiscard]] AppSettings LoadSettings(const std::wstring& programDirectory);

// The directory of the running program, without a trailing backslash.
[[nodiscard]] std::wstring ProgramDirectory();

// A whole decimal number (at most nine digits) in the range, blanks around it
// aside: how every number of the ini, the settings window and the command
// line is read.
[[nodiscard]] std::optional<std::uint32_t> ParseSettingNumber(std::wstring_view text, NumberRange range);

// A path that names its file wherever the program runs: a drive path (C:\ or
// C:/) or a network path (\\server\...). A bare or drive-relative name would
// be looked up elsewhere.
[[nodiscard]] bool IsFullPath(std::wstring_view path);

// The output file a `file=` value names (relative: beside the program), or
// nothing for a value that names no file.
[[nodiscard]] std::optional<std::wstring> OutputFilePath(std::wstring_view text, const std::wstring& programDirectory);

// "gbk", "utf-8" (or "utf8"), in any letter case; nothing for anything else.
[[nodiscard]] std::optional<OutputEncoding> ParseOutputEncoding(std::wstring_view text);

// "scheme://host[:port]" with scheme http or https, trailing slash dropped;
// empty when the text is no such address (a path included). The ini's
// address, the settings window and --base-url all read it so.
[[nodiscard]] std::string NormaliseSearchAddress(std::wstring_view text);

// "system", "direct" (in any letter case), "host:port" or "http://host:port"
// with a port from 1 to 65535; nothing for anything else. The ini's proxy key
// and the command line's --proxy both read it so.
[[nodiscard]] std::optional<ProxySetting> ParseProxySetting(std::wstring_view text);
// The setting as ParseProxySetting reads it back: "system", "direct" or "host:port".
[[nodiscard]] std::wstring ProxySettingText(const ProxySetting& proxy);

// A link the shell may open for a contact item, or empty. Only web, mail and
// messenger schemes pass: a configured program path or command never runs.
// A QQ number on its own becomes the messenger's chat link.
[[nodiscard]] std::wstring ContactLink(ContactKind kind, std::wstring_view text);

}  // namespace tandrel

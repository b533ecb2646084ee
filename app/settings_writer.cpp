/*
 * Writes setting values into Tandrel.ini and keeps the rest of it. The file is decoded in its own
 * encoding and split into lines with their ends kept. Each value replaces the key the reader would
 * take, or is added to its section or to a new one. The lines are then joined, encoded back and
 * moved over the old file from a temporary one. Lines are classified by the reader's rules, so
 * what is written is what is read.
 */
#include "app/settings_writer.h"

#include <algorithm>
#include <cwctype>
#include <optional>

#include "app/text_file.h"
#include "base/kernel_handle.h"
#include "base/text_conversion.h"

namespace tandrel {
namespace {

// A settings file is a few hundred bytes; the reader takes no more than this either.
constexpr std::uint64_t kSettingsFileCap = 64 * 1024;

struct Line {
  std::wstring text;
  std::wstring end;  // "\r\n", "\n", "\r" or empty for a last line without one
};

// A lone CR, a lone LF or CR LF ends a line: "a", CR LF, "b" gives ("a", CR LF) and ("b", no end).
// Empty text gives no lines, and a final line end adds no empty line.
std::vector<Line> SplitKeepingEnds(std::wstring_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t stop = text.find_first_of(L"\r\n", start);
    if (stop == std::wstring_view::npos) {
      lines.push_back({std::wstring(text.substr(start)), {}});
      break;
    }
    const std::size_t endLength = text.compare(stop, 2, L"\r\n") == 0 ? 2 : 1;
    lines.push_back({std::wstring(text.substr(start, stop - start)), std::wstring(text.substr(stop, endLength))});
    start = stop + endLength;
  }
  return lines;
}

// The same trimming and comparison as the reader's.
std::wstring_view Trim(std::wstring_view text) {
  const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == 0xFEFF || c == 0x3000; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(x) == std::towlower(y);
         });
}

// What one line is to the reader.
struct LineKind {
  std::optional<std::wstring> section;  // a header: its name (empty for a broken one)
  std::optional<std::wstring> key;      // a key line: its key
};

LineKind Classify(std::wstring_view raw) {
  const std::wstring_view line = Trim(raw);
  if (line.empty() || line.front() == L';' || line.front() == L'#') return {};
  if (line.front() == L'[') {
    const std::size_t close = line.find(L']');
    // A header without ']' gets an empty name, which matches no section, so its keys are never
    // set.
    return {close == std::wstring_view::npos ? std::wstring() : std::wstring(Trim(line.substr(1, close - 1))), {}};
  }
  const std::size_t equals = line.find(L'=');
  if (equals == std::wstring_view::npos) return {};
  return {{}, std::wstring(Trim(line.substr(0, equals)))};
}

// Walks the lines keeping the current section. The first key line with the same key, in a section
// so named and in any letter case, is the entry the reader takes. Only the text after its first
// '=' is replaced, so the key and its spacing stay.
void SetValue(std::vector<Line>& lines, const SettingValue& value, std::wstring_view newline) {
  std::wstring section;
  std::optional<std::size_t> sectionEnd;  // after the last key (or the header) of the first matching section
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineKind kind = Classify(lines[i].text);
    if (kind.section) {
      section = *kind.section;
      if (!sectionEnd && SameName(section, value.section)) sectionEnd = i + 1;
      continue;
    }
    if (!kind.key || section.empty() || !SameName(section, value.section)) continue;
    if (SameName(*kind.key, value.key)) {
      std::wstring& text = lines[i].text;
      text.erase(text.find(L'=') + 1);
      text += value.value;
      return;
    }
    // Each key line of a section so named moves the insertion point past it.
    if (sectionEnd && *sectionEnd <= i + 1) sectionEnd = i + 1;
  }
  const std::wstring keyLine = std::wstring(value.key) + L'=' + value.value;
  // A last line without an end gets one, so the added line does not join it.
  if (!lines.empty() && lines.back().end.empty()) lines.back().end = newline;
  if (sectionEnd) {
    // After the last key of the section's first run, where a reader of the
    // file looks for it.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), Line{keyLine, std::wstring(newline)});
    return;
  }
  // With no section of that name, a blank line (unless the file is empty), the header and the key
  // go at the end. An empty file becomes "[search]" and "address=..." lines, each ending in CR LF.
  if (!lines.empty()) lines.push_back({L"", std::wstring(newline)});
  lines.push_back({L"[" + std::wstring(value.section) + L"]", std::wstring(newline)});
  lines.push_back({keyLine, std::wstring(newline)});
}

// GBK is kept when every character fits. Otherwise the file turns to UTF-8 with a byte order mark,
// so no value is lost. UTF-16 is written after FF FE, low byte first.
std::vector<std::uint8_t> Encode(std::wstring_view text, TextEncoding encoding) {
  std::vector<std::uint8_t> out;
  if (encoding == TextEncoding::kGbk) {
    if (auto gbk = WideToGbkExact(text)) return {gbk->begin(), gbk->end()};
    encoding = TextEncoding::kUtf8;  // a value GBK cannot hold
  }
  if (encoding == TextEncoding::kUtf16) {
    out = {0xFF, 0xFE};
    for (wchar_t c : text) {
      out.push_back(static_cast<std::uint8_t>(c & 0xFF));
      out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    }
    return out;
  }
  const std::string utf8 = WideToUtf8(text);
  out.assign(kUtf8ByteOrderMark.begin(), kUtf8ByteOrderMark.end());
  out.insert(out.end(), utf8.begin(), utf8.end());
  return out;
}

}  // namespace

std::vector<std::uint8_t> UpdateSettingsBytes(std::span<const std::uint8_t> bytes,
                                              std::span<const SettingValue> values) {
  const TextEncoding encoding = SettingsFileEncoding(bytes);
  // Bytes that do not decode give empty text, so the result holds only the new values.
  const std::wstring text = DecodeText(bytes, encoding, false).value_or(std::wstring());
  std::vector<Line> lines = SplitKeepingEnds(text);
  // New lines end as the file's first line does.
  const std::wstring newline = !lines.empty() && !lines.front().end.empty() ? lines.front().end : L"\r\n";
  for (const SettingValue& value : values) SetValue(lines, value, newline);
  std::wstring out;
  for (const Line& line : lines) out += line.text + line.end;
  return Encode(out, encoding);
}

// Returns 0 or a Windows error code. A file that exists but cannot be read is not replaced; a
// missing one is written new. The bytes go to the path plus ".new" and are flushed before they
// replace the old file, so a failed write leaves the old one whole.
DWORD SaveSettingsValues(const std::wstring& path, std::span<const SettingValue> values) {
  const FileBytes old = ReadFileBytes(path, kSettingsFileCap);
  // Rewriting a file that could not be read would lose what it holds.
  if (old.failure == ReadFailure::kTooLarge) return ERROR_FILE_TOO_LARGE;
  if (old.failure == ReadFailure::kUnreadable) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return ERROR_ACCESS_DENIED;
  }
  const std::vector<std::uint8_t> bytes = UpdateSettingsBytes(old.bytes, values);
  const std::wstring temporary = path + L".new";
  {
    KernelHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !FlushFileBuffers(file.get())) {
      const DWORD error = GetLastError();
      // The handle is closed first, because a file held open without sharing cannot be deleted. A
      // write that failed without setting an error reports ERROR_WRITE_FAULT.
      file.reset();
      DeleteFileW(temporary.c_str());
      return error != 0 ? error : ERROR_WRITE_FAULT;
    }
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    return error;
  }
  return 0;
}

}  // namespace tandrel

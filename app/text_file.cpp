/*
 * Reads a small file whole and turns its bytes into UTF-16 lines. ReadFileBytes refuses a file
 * over the cap before reading it. DecodeText strips the mark of the encoding it is given and
 * either refuses or repairs bad sequences. SplitTextLines then cuts the text at any of the three
 * line-end forms.
 */
#include "app/text_file.h"

#include <windows.h>

#include <algorithm>

#include "base/gbk_chars.h"
#include "base/kernel_handle.h"
#include "base/text_conversion.h"

namespace tandrel {
namespace {

bool HasUtf16Bom(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

std::string_view AsChars(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The bytes with every byte that starts no character replaced by "?", so a
// stray lead byte never swallows the line end after it. Null when strict and
// such a byte occurs.
std::optional<std::vector<std::uint8_t>> SoundGbk(std::span<const std::uint8_t> bytes, bool strict) {
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  const std::string_view text = AsChars(bytes);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] < 0x80) continue;
    // A valid two-byte character has its trail byte skipped, not judged on its own. A byte of 0x80
    // or more that starts no character becomes '?' alone, and the byte after it is looked at anew.
    if (GbkCharLength(text, i) == 2) {
      ++i;
      continue;
    }
    if (strict) return std::nullopt;
    out[i] = '?';
  }
  return out;
}

}  // namespace

FileBytes ReadFileBytes(const std::wstring& path, std::uint64_t cap) {
  FileBytes result;
  KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) {
    result.failure = ReadFailure::kUnreadable;
    return result;
  }
  // The size is checked before any byte is read, so a file of cap+1 bytes gives kTooLarge with
  // empty bytes.
  if (static_cast<std::uint64_t>(size.QuadPart) > cap) {
    result.failure = ReadFailure::kTooLarge;
    return result;
  }
  result.bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < result.bytes.size()) {
    DWORD got = 0;
    // Each call asks for at most 1 MiB, so the DWORD cast never truncates; a 3.5 MiB file takes
    // four calls.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(result.bytes.size() - done, 1u << 20));
    if (!ReadFile(file.get(), result.bytes.data() + done, want, &got, nullptr)) {
      result.bytes.clear();
      result.failure = ReadFailure::kUnreadable;
      return result;
    }
    if (got == 0) break;  // the file shrank meanwhile
    done += got;
  }
  result.bytes.resize(done);
  return result;
}

std::optional<std::wstring> DecodeText(std::span<const std::uint8_t> bytes, TextEncoding encoding, bool strict) {
  switch (encoding) {
    case TextEncoding::kUtf16: {
      if (HasUtf16Bom(bytes)) bytes = bytes.subspan(2);
      // For an odd trailing byte, strict decoding refuses; otherwise the byte is dropped, so 7
      // bytes after the mark give 3 units.
      if (bytes.size() % 2 != 0) {
        if (strict) return std::nullopt;
        bytes = bytes.first(bytes.size() - 1);
      }
      std::wstring out(bytes.size() / 2, L'\0');
      for (std::size_t i = 0; i < out.size(); ++i) {
        // Little-endian pairs: the bytes 41 00 give U+0041.
        out[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      }
      return out;
    }
    case TextEncoding::kUtf8:
      if (AsChars(bytes).starts_with(kUtf8ByteOrderMark)) bytes = bytes.subspan(kUtf8ByteOrderMark.size());
      if (strict && !IsValidUtf8(bytes)) return std::nullopt;
      return Utf8ToWide(AsChars(bytes));
    case TextEncoding::kGbk: {
      const auto sound = SoundGbk(bytes, strict);
      if (!sound) return std::nullopt;
      return GbkToWide(AsChars(*sound));
    }
  }
  return std::nullopt;
}

std::vector<std::wstring> SplitTextLines(std::wstring_view text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\r' && text[i] != L'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // CR LF counts as one line end, because skipping the LF keeps it from ending an empty line. So
    // "a\r\nb" gives two lines, and "a\r\rb" gives three: a, an empty line, b.
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  // Text after the last line end forms a final line; empty text gives no lines.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace tandrel

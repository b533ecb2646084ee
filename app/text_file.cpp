#include "app/text_file.h"

#include <windows.h>

#include <algorithm>

#include "base/gbk_chars.h"
#include "base/kernel_handle.h"
#include "base/text_conversion.h"

namespace tandrel {
namespace {

constexpr std::uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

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
    if (GbkCharLength(text, i) == 2) {
      ++i;
      continue;
    }
    if (strict) return std::nullopt;
    out[i] = '?';
  }
  return out;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing past U+10FFFF.
bool IsValidUtf8(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    std::size_t length = 0;
    std::uint32_t low = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2, low = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, low = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, low = 0x10000;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    std::uint32_t code = b & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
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
  if (static_cast<std::uint64_t>(size.QuadPart) > cap) {
    result.failure = ReadFailure::kTooLarge;
    return result;
  }
  result.bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < result.bytes.size()) {
    DWORD got = 0;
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

TextEncoding DetectEncoding(std::span<const std::uint8_t> bytes, bool sniffUtf8) {
  if (HasUtf16Bom(bytes)) return TextEncoding::kUtf16;
  if (StartsWith(bytes, kUtf8Bom)) return TextEncoding::kUtf8;
  if (sniffUtf8) {
    bool multiByte = false;
    for (std::uint8_t b : bytes) multiByte = multiByte || b >= 0x80;
    if (multiByte && IsValidUtf8(bytes)) return TextEncoding::kUtf8;
  }
  return TextEncoding::kGbk;
}

std::optional<std::wstring> DecodeText(std::span<const std::uint8_t> bytes, TextEncoding encoding, bool strict) {
  switch (encoding) {
    case TextEncoding::kUtf16: {
      if (HasUtf16Bom(bytes)) bytes = bytes.subspan(2);
      if (bytes.size() % 2 != 0) {
        if (strict) return std::nullopt;
        bytes = bytes.first(bytes.size() - 1);
      }
      std::wstring out(bytes.size() / 2, L'\0');
      for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      }
      return out;
    }
    case TextEncoding::kUtf8:
      if (StartsWith(bytes, kUtf8Bom)) bytes = bytes.subspan(sizeof kUtf8Bom);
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
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace tandrel

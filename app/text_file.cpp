#include "app/text_file.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "app/kernel_handle.h"
#include "web/encodings.h"

namespace tandrel {
namespace {

constexpr std::uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool HasUtf16Bom(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

// Lead 0x81-0xFE pairs only with a trail 0x40-0xFE other than 0x7F.
bool IsGbkPair(std::span<const std::uint8_t> bytes, std::size_t i) {
  const std::uint8_t lead = bytes[i];
  if (lead < 0x81 || lead == 0xFF || i + 1 == bytes.size()) return false;
  const std::uint8_t trail = bytes[i + 1];
  return trail >= 0x40 && trail != 0x7F && trail != 0xFF;
}

// The bytes with every byte that starts no character replaced by "?", so a
// stray lead byte never swallows the line end after it. Null when strict and
// such a byte occurs.
std::optional<std::vector<std::uint8_t>> SoundGbk(std::span<const std::uint8_t> bytes, bool strict) {
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] < 0x80) continue;
    if (IsGbkPair(bytes, i)) {
      ++i;
      continue;
    }
    if (strict) return std::nullopt;
    out[i] = '?';
  }
  return out;
}

std::optional<std::wstring> Convert(unsigned codePage, DWORD flags, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::wstring();
  if (bytes.size() > INT_MAX) return std::nullopt;
  const auto* data = reinterpret_cast<const char*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, flags, data, size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, data, size, out.data(), length);
  return out;
}

}  // namespace

FileBytes ReadFileBytes(const std::wstring& path, std::uint64_t cap) {
  FileBytes result;
  KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                    HandleOrigin::kCreateFile);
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
    if (multiByte && Convert(CP_UTF8, MB_ERR_INVALID_CHARS, bytes)) return TextEncoding::kUtf8;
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
      return Convert(CP_UTF8, strict ? MB_ERR_INVALID_CHARS : 0, bytes);
    case TextEncoding::kGbk: {
      const auto sound = SoundGbk(bytes, strict);
      if (!sound) return std::nullopt;
      return Convert(kGbkCodePage, 0, *sound);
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

#include "base/text_conversion.h"

#include <windows.h>

#include <climits>

#include "base/gbk_chars.h"

namespace tandrel {
namespace {

// Each call converts into a worst-case buffer once: a GBK or UTF-8 byte never
// gives more than one UTF-16 unit, a UTF-16 unit never more than two GBK or
// three UTF-8 bytes.
std::wstring Decode(unsigned codePage, std::string_view text) {
  std::wstring out;
  if (text.empty() || text.size() > INT_MAX) return out;
  out.resize(text.size());
  const int length = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                           static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return out;
}

// `lost` (when given) tells whether any character was replaced by "?".
std::string EncodeGbk(std::wstring_view text, BOOL* lost) {
  std::string out;
  if (lost) *lost = FALSE;
  if (text.empty() || text.size() > INT_MAX / 2) return out;
  out.resize(text.size() * 2);
  const int length = ::WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(),
                                           static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()),
                                           "?", lost);
  out.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return out;
}

}  // namespace

void AppendGbkToWide(std::string_view gbk, std::wstring& out) {
  if (gbk.size() > INT_MAX) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(gbk.data());
  const std::size_t n = gbk.size();
  std::size_t w = out.size();
  out.resize(w + n);  // a byte never gives more than one unit
  std::size_t i = 0;
  while (i < n) {
    if (bytes[i] < 0x80) {
      out[w++] = static_cast<wchar_t>(bytes[i++]);
      continue;
    }
    // A run ends before an ASCII byte that starts a character; a lead byte
    // takes an ASCII byte along only as its trail.
    const std::size_t begin = i;
    while (i < n && bytes[i] >= 0x80) i += GbkCharLength(gbk, i);
    const int length = ::MultiByteToWideChar(kGbkCodePage, 0, gbk.data() + begin, static_cast<int>(i - begin),
                                             out.data() + w, static_cast<int>(out.size() - w));
    w += static_cast<std::size_t>(length > 0 ? length : 0);
  }
  out.resize(w);
}

bool AppendWideToGbk(std::wstring_view wide, std::string& out) {
  if (wide.size() > INT_MAX / 2) return false;
  const std::size_t n = wide.size();
  std::size_t w = out.size();
  out.resize(w + 2 * n);  // a unit never gives more than two bytes
  bool kept = true;
  std::size_t i = 0;
  while (i < n) {
    if (wide[i] < 0x80) {
      out[w++] = static_cast<char>(wide[i++]);
      continue;
    }
    // Surrogate pairs stay within one run: the run ends only at ASCII.
    const std::size_t begin = i;
    while (i < n && wide[i] >= 0x80) ++i;
    BOOL lost = FALSE;
    const int length = ::WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data() + begin,
                                             static_cast<int>(i - begin), out.data() + w,
                                             static_cast<int>(out.size() - w), "?", &lost);
    w += static_cast<std::size_t>(length > 0 ? length : 0);
    kept = kept && length > 0 && !lost;
  }
  out.resize(w);
  return kept;
}

std::wstring GbkToWide(std::string_view gbk) {
  std::wstring out;
  AppendGbkToWide(gbk, out);
  return out;
}

std::string WideToGbk(std::wstring_view wide) {
  std::string out;
  AppendWideToGbk(wide, out);
  return out;
}

std::optional<std::string> WideToGbkExact(std::wstring_view wide) {
  BOOL lost = FALSE;
  std::string gbk = EncodeGbk(wide, &lost);
  if (lost) return std::nullopt;
  return gbk;
}

bool GbkCanHold(std::wstring_view wide) { return WideToGbkExact(wide).has_value(); }

std::wstring Utf8ToWide(std::string_view utf8) { return Decode(CP_UTF8, utf8); }

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  if (wide.empty() || wide.size() > INT_MAX / 3) return out;
  out.resize(wide.size() * 3);
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                                           static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return out;
}

std::string GbkToUtf8(std::string_view gbk) { return WideToUtf8(GbkToWide(gbk)); }

std::string Utf8ToGbk(std::string_view utf8) { return WideToGbk(Utf8ToWide(utf8)); }

}  // namespace tandrel

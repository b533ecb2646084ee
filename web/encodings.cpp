#include "web/encodings.h"

#include "base/text_conversion.h"
#include "web/escape_decoder.h"

namespace tandrel {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Makes the text a literal body: a leading lone CR goes, "\u" becomes "%u",
// "'" the curly quote and a stray lead byte "?". Markers are matched at
// character boundaries only: a trail byte such as "\" (5C) or "{" (7B), or a
// trail A1 before a lead AF, belongs to its character.
[[nodiscard]] std::string PrepareForLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t i = 0;
  if (!text.empty() && text[0] == '\r' && text.substr(0, 2) != "\r\n") i = 1;
  while (i < text.size()) {
    const char c = text[i];
    const std::size_t len = GbkCharLength(text, i);
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
      out.append("%u");
      i += 2;
    } else if (c == '\'') {
      out.append(kCurlyQuote);
      ++i;
    } else if (len == 1 && IsGbkLeadByte(c)) {
      out.push_back('?');
      ++i;
    } else {
      out.append(text.data() + i, len);
      i += len;
    }
  }
  return out;
}

// Undoes the stand-in in place: the curly quote becomes "'".
void RestoreFromLiteral(std::string& text) {
  if (text.find(kCurlyQuote) == std::string::npos) return;
  const std::string_view in(text);
  std::size_t w = 0;
  std::size_t i = 0;
  while (i < in.size()) {
    if (in[i] == kCurlyQuote[0] && in.compare(i, kCurlyQuote.size(), kCurlyQuote) == 0) {
      text[w++] = '\'';
      i += kCurlyQuote.size();
    } else {
      const std::size_t len = GbkCharLength(in, i);
      for (std::size_t k = 0; k < len; ++k) text[w++] = in[i + k];
      i += len;
    }
  }
  text.resize(w);
}

[[nodiscard]] constexpr bool IsSurrogate(wchar_t c) noexcept { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

std::string UrlEncode(std::string_view text, bool keepUnreserved, bool utf8) {
  std::string out;
  if (text.empty()) return out;
  const std::string bytes = utf8 ? GbkToUtf8(text) : std::string(text);
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.';
    if (keepUnreserved && unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHexDigits[b >> 4]);
      out.push_back(kHexDigits[b & 0x0F]);
    }
  }
  return out;
}

bool UnescapeToWide(std::string_view text, std::wstring& out) {
  // The text is read as data (a string literal, then unescape()), never run.
  return ReadEscapedText(text, out);
}

bool UnescapeToWideGeneral(std::string_view text, std::wstring& out) { return ReadEscapedTextGeneral(text, out); }

std::string UnescapeText(std::string_view text) {
  std::string out;
  if (std::wstring chars; UnescapeToWide(text, chars)) AppendWideToGbk(chars, out);
  if (out.empty()) {
    out = UnescapeFallback(PrepareForLiteral(text));
    RestoreFromLiteral(out);
  }
  return out;
}

std::string UnescapeFallback(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Consecutive escapes are converted together; surrogates are never a
  // character of their own, so each one gives "?" like any unmappable unit.
  std::wstring pending;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (const PercentEscape escape = ReadPercentEscape(text.data() + i, n - i); escape.length != 0) {
      pending.push_back(IsSurrogate(escape.unit) ? L'?' : escape.unit);
      i += escape.length;
      continue;
    }
    if (!pending.empty()) {
      AppendWideToGbk(pending, out);
      pending.clear();
    }
    const std::size_t len = GbkCharLength(text, i);
    out.append(text.substr(i, len));
    i += len;
  }
  AppendWideToGbk(pending, out);
  return out;
}

std::string MendStrayLeadBytes(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t len = GbkCharLength(out, i);
    if (len == 1 && IsGbkLeadByte(out[i])) out[i] = '?';
    i += len;
  }
  return out;
}

std::size_t SplitGbkChars(std::string_view text, std::vector<std::string>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = GbkCharLength(text, i);
    out.emplace_back(text.substr(i, len));
    i += len;
  }
  return out.size();
}

}  // namespace tandrel

#include "web/encodings.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/text_conversion.h"

namespace tandrel {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The curly quote (GBK A1 AF) that stands in for "'" while the text is a literal.
constexpr std::string_view kCurlyQuote = "\xA1\xAF";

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

// Each byte's value as a hexadecimal digit, or -1.
constexpr std::array<signed char, 256> kHexValues = [] {
  std::array<signed char, 256> values{};
  values.fill(-1);
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<signed char>(d);
  for (int d = 0; d < 6; ++d) {
    values['a' + d] = static_cast<signed char>(10 + d);
    values['A' + d] = static_cast<signed char>(10 + d);
  }
  return values;
}();

[[nodiscard]] int HexValue(unsigned c) noexcept { return c < kHexValues.size() ? kHexValues[c] : -1; }

// The number in `count` hexadecimal digits at `p`, or -1.
template <class Char>
[[nodiscard]] long HexNumber(const Char* p, int count) noexcept {
  long value = 0;
  int bad = 0;  // negative once any digit is no hex digit; checked once, at the end
  for (int k = 0; k < count; ++k) {
    const int digit = HexValue(static_cast<unsigned>(p[k]));
    bad |= digit;
    value = value * 16 + digit;
  }
  return bad < 0 ? -1 : value;
}

[[nodiscard]] constexpr bool IsLineTerminator(wchar_t c) noexcept {
  return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029;
}

// The decoder's reading of "\u" at `i` (a backslash, then 'u'): "%u" for
// unescape(), or when four hex digits give a non-ASCII unit that is no line
// terminator, that unit at once: the literal and unescape() steps cannot
// read it differently, as it is neither markup nor a hex digit to them.
// Returns the index after what it took.
template <class Put>
std::size_t TakeBackslashU(std::string_view text, std::size_t i, Put&& put) {
  const long value = text.size() - i >= 6 ? HexNumber(text.data() + i + 2, 4) : -1;
  if (value >= 0x80 && !IsLineTerminator(static_cast<wchar_t>(value))) {
    put(static_cast<wchar_t>(value));
    return i + 6;
  }
  put(L'%');
  put(L'u');
  return i + 2;
}

// The curly quote in UTF-16: one unit.
[[nodiscard]] wchar_t CurlyQuoteUnit() {
  static const wchar_t unit = GbkToWide(kCurlyQuote).at(0);
  return unit;
}

// PrepareForLiteral's text decoded to UTF-16, in one pass: ASCII is widened
// here, and each run of other characters is converted whole.
void DecodeForLiteral(std::string_view text, std::wstring& out) {
  const wchar_t curlyQuote = CurlyQuoteUnit();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  // Appended to, never resized: each conversion appends where the text ends.
  out.clear();
  out.reserve(n);  // no byte gives more than one unit
  std::size_t i = 0;
  if (n != 0 && text[0] == '\r' && text.substr(0, 2) != "\r\n") i = 1;
  while (i < n) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      if (c == '\\' && i + 1 < n && text[i + 1] == 'u') {
        i = TakeBackslashU(text, i, [&](wchar_t unit) { out.push_back(unit); });
      } else {
        out.push_back(c == '\'' ? curlyQuote : static_cast<wchar_t>(c));
        ++i;
      }
      continue;
    }
    const std::size_t begin = i;
    std::size_t len = 0;
    while (i < n && bytes[i] >= 0x80 && !((len = GbkCharLength(text, i)) == 1 && IsGbkLeadByte(text[i]))) i += len;
    AppendGbkToWide(text.substr(begin, i - begin), out);
    if (i < n && bytes[i] >= 0x80) {  // a stray lead byte
      out.push_back(L'?');
      ++i;
    }
  }
}

[[nodiscard]] constexpr bool IsSurrogate(wchar_t c) noexcept { return c >= 0xD800 && c <= 0xDFFF; }

// Reads `text` as the body of a single-quoted string literal, the way a
// non-strict ECMAScript engine (as JScript always is) reads it. False when the
// literal would be invalid: an unescaped quote or line terminator, a trailing
// lone backslash, or \x / \u without their hexadecimal digits.
// Works in place: a character never takes more room than its escape.
[[nodiscard]] bool ReadStringLiteral(std::wstring& text) {
  const std::size_t n = text.size();
  std::size_t w = 0;
  auto push = [&](wchar_t c) { text[w++] = c; };
  for (std::size_t i = 0; i < n; ++i) {
    const wchar_t c = text[i];
    // A CR LF pair is kept as it is: it ends a line of the page, not of the literal.
    if (c == L'\r' && i + 1 < n && text[i + 1] == L'\n') {
      push(L'\r');
      push(L'\n');
      ++i;
      continue;
    }
    if (c == L'\'' || IsLineTerminator(c)) return false;
    if (c != L'\\') {
      push(c);
      continue;
    }
    if (++i == n) return false;
    const wchar_t e = text[i];
    switch (e) {
      case L'n': push(L'\n'); break;
      case L'r': push(L'\r'); break;
      case L't': push(L'\t'); break;
      case L'b': push(L'\b'); break;
      case L'f': push(L'\f'); break;
      case L'v': push(L'\v'); break;  // the standard's VT; old JScript read a plain v
      case L'x': {
        if (n - i - 1 < 2) return false;
        const long value = HexNumber(text.data() + i + 1, 2);
        if (value < 0) return false;
        push(static_cast<wchar_t>(value));
        i += 2;
        break;
      }
      case L'u': {
        if (n - i - 1 < 4) return false;
        const long value = HexNumber(text.data() + i + 1, 4);
        if (value < 0) return false;
        push(static_cast<wchar_t>(value));
        i += 4;
        break;
      }
      case L'\r':  // a lone CR continues the line; an escaped CR LF pair stays
        if (i + 1 < n && text[i + 1] == L'\n') {
          push(L'\r');
          push(L'\n');
          ++i;
        }
        break;
      case L'\n':
      case 0x2028:
      case 0x2029:
        break;
      default:
        if (e >= L'0' && e <= L'7') {
          // \0 alone is NUL; other digits are legacy octal escapes: up to three
          // digits while the value stays within 0377 (\08 is NUL then "8").
          unsigned value = static_cast<unsigned>(e - L'0');
          const std::size_t maxDigits = e <= L'3' ? 3 : 2;
          std::size_t digits = 1;
          while (digits < maxDigits && i + 1 < n && text[i + 1] >= L'0' && text[i + 1] <= L'7') {
            value = value * 8 + static_cast<unsigned>(text[++i] - L'0');
            ++digits;
          }
          push(static_cast<wchar_t>(value));
        } else {
          push(e);  // \8, \9, \' \" \\ \/ and any other: the character itself
        }
        break;
    }
  }
  text.resize(w);
  return true;
}

// The standard's unescape(): %uXXXX and %XX become code units, anything
// malformed stays as it is. Works in place; the text never grows.
void UnescapeInPlace(std::wstring& text) {
  const std::size_t n = text.size();
  std::size_t w = 0;
  for (std::size_t k = 0; k < n; ++k) {
    wchar_t c = text[k];
    if (c == L'%') {
      long value;
      if (k + 6 <= n && text[k + 1] == L'u' && (value = HexNumber(text.data() + k + 2, 4)) >= 0) {
        c = static_cast<wchar_t>(value);
        k += 5;
      } else if (k + 3 <= n && (value = HexNumber(text.data() + k + 1, 2)) >= 0) {
        c = static_cast<wchar_t>(value);
        k += 2;
      }
    }
    text[w++] = c;
  }
  text.resize(w);
}

// Bytes ReadAsciiLiteral must look at; all others are copied as they are.
constexpr std::array<bool, 256> kLiteralMarks = [] {
  std::array<bool, 256> marks{};
  for (unsigned b = 0x80; b < 256; ++b) marks[b] = true;
  for (const unsigned char b : {'\\', '\'', '\r', '\n', '%'}) marks[b] = true;
  return marks;
}();

// The ASCII characters that stand for themselves after a backslash and need
// no more thought: not "%" (unescape() reads it), nor those with a meaning of
// their own there.
constexpr std::array<bool, 256> kEscapesItself = [] {
  std::array<bool, 256> itself{};
  for (unsigned b = 0; b < 0x80; ++b) itself[b] = true;
  for (const unsigned char b : std::string_view("%nrtbfvxu01234567\r\n\\")) itself[b] = false;
  return itself;
}();

// Copies, widened, the bytes from `i` on that ReadAsciiLiteral need not look
// at, and the escaped characters among them that stand for themselves (the
// markup's quotes and slashes); moves `i` and `w` past them. Sixteen bytes at
// a time where the processor has SSE2: widening them all before the first
// that counts is harmless, as the output never runs ahead of the input.
void CopyPlainText(const unsigned char* bytes, std::size_t n, std::size_t& i, wchar_t* units, std::size_t& w) noexcept {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (n - i >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i marks =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\''))),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')),
                                               _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
                                  _mm_cmpeq_epi8(block, _mm_set1_epi8('%'))));
    // The top bit of each byte marks the bytes beyond ASCII.
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(marks) | _mm_movemask_epi8(block));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units + w), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units + w + 8), _mm_unpackhi_epi8(block, zero));
    const auto plain = static_cast<std::size_t>(mask == 0 ? 16 : std::countr_zero(mask));
    i += plain;
    w += plain;
    if (plain == 16) continue;
    if (bytes[i] != '\\' || i + 1 == n || !kEscapesItself[bytes[i + 1]]) return;
    units[w++] = bytes[i + 1];
    i += 2;
  }
#endif
  for (; i < n && !kLiteralMarks[bytes[i]]; ++i) units[w++] = static_cast<wchar_t>(bytes[i]);
}

enum class LiteralRead { kRead, kInvalid, kNotAscii };

// DecodeForLiteral, ReadStringLiteral and the undoing of the quote stand-in
// (the curly quote comes out as "'") in one pass over a text of ASCII bytes,
// the way result pages come. Each step reads as the separate steps would: a
// "\u" is the decoder's before the literal sees its backslash, even when
// that backslash is escaped. kNotAscii at the first byte beyond ASCII: such
// a text takes the general way. `percent` tells whether unescape() has
// anything to do.
LiteralRead ReadAsciiLiteral(std::string_view text, std::wstring& out, bool& percent) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  out.resize(n);  // no byte gives more than one unit
  wchar_t* const units = out.data();
  std::size_t w = 0;
  percent = false;
  const wchar_t curlyQuote = CurlyQuoteUnit();
  auto put = [&](wchar_t c) {
    percent |= c == L'%';
    units[w++] = c == curlyQuote ? L'\'' : c;
  };
  std::size_t i = 0;
  if (n != 0 && bytes[0] == '\r' && (n == 1 || bytes[1] != '\n')) i = 1;
  while (i < n) {
    const unsigned char c = bytes[i];
    if (!kLiteralMarks[c]) {
      CopyPlainText(bytes, n, i, units, w);
      continue;
    }
    if (c == '\\' && i + 1 < n) {  // most marks: every character beyond ASCII, quotes and slashes
      if (bytes[i + 1] == 'u') {  // such characters come in runs
        do {
          i = TakeBackslashU(text, i, put);
        } while (i + 1 < n && bytes[i] == '\\' && bytes[i + 1] == 'u');
        continue;
      }
      if (kEscapesItself[bytes[i + 1]]) {
        units[w++] = bytes[i + 1];
        i += 2;
        continue;
      }
    }
    if (c >= 0x80) return LiteralRead::kNotAscii;
    if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
      put(L'\r');
      put(L'\n');
      i += 2;
      continue;
    }
    if (c == '\r' || c == '\n') return LiteralRead::kInvalid;
    if (c != '\\') {  // "'" or "%"
      put(static_cast<wchar_t>(c));
      ++i;
      continue;
    }
    if (++i == n) return LiteralRead::kInvalid;
    const unsigned char e = bytes[i];
    switch (e) {
      case 'n': put(L'\n'); ++i; break;
      case 'r': put(L'\r'); ++i; break;
      case 't': put(L'\t'); ++i; break;
      case 'b': put(L'\b'); ++i; break;
      case 'f': put(L'\f'); ++i; break;
      case 'v': put(L'\v'); ++i; break;
      case 'x': {
        const long value = n - i - 1 >= 2 ? HexNumber(text.data() + i + 1, 2) : -1;
        if (value < 0) return LiteralRead::kInvalid;
        put(static_cast<wchar_t>(value));
        i += 3;
        break;
      }
      case '\r':  // a lone CR continues the line; an escaped CR LF pair stays
        if (i + 1 < n && bytes[i + 1] == '\n') {
          put(L'\r');
          put(L'\n');
          ++i;
        }
        ++i;
        break;
      case '\n':
        ++i;
        break;
      case '\\':  // escapes what the decoder makes of a "\u" after it: the same unit
        if (i + 1 < n && bytes[i + 1] == 'u') {
          i = TakeBackslashU(text, i, put);
        } else {
          put(L'\\');
          ++i;
        }
        break;
      default:
        if (e >= 0x80) return LiteralRead::kNotAscii;
        if (e >= '0' && e <= '7') {
          unsigned value = e - '0';
          const std::size_t maxDigits = e <= '3' ? 3 : 2;
          std::size_t digits = 1;
          while (digits < maxDigits && i + 1 < n && bytes[i + 1] >= '0' && bytes[i + 1] <= '7') {
            value = value * 8 + (bytes[++i] - '0');
            ++digits;
          }
          put(static_cast<wchar_t>(value));
        } else {
          put(static_cast<wchar_t>(e));  // "'" escaped is the stand-in, already undone
        }
        ++i;
        break;
    }
  }
  out.resize(w);
  return LiteralRead::kRead;
}

// The last step of both ways: unescape(), then the stand-in undone (only the
// curly quote itself comes back to GBK as A1 AF).
bool FinishUnescape(std::wstring& out) {
  UnescapeInPlace(out);
  if (out.empty()) return false;
  std::replace(out.begin(), out.end(), CurlyQuoteUnit(), L'\'');
  return true;
}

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
  bool percent = false;
  switch (ReadAsciiLiteral(text, out, percent)) {
    case LiteralRead::kRead: return percent ? FinishUnescape(out) : !out.empty();
    case LiteralRead::kInvalid: return false;
    case LiteralRead::kNotAscii: break;
  }
  return UnescapeToWideGeneral(text, out);
}

bool UnescapeToWideGeneral(std::string_view text, std::wstring& out) {
  DecodeForLiteral(text, out);
  return ReadStringLiteral(out) && FinishUnescape(out);
}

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
    if (text[i] == '%') {
      long value = -1;
      std::size_t len = 0;
      if (i + 6 <= n && text[i + 1] == 'u' && (value = HexNumber(text.data() + i + 2, 4)) >= 0) {
        len = 6;
      } else if (i + 3 <= n && (value = HexNumber(text.data() + i + 1, 2)) >= 0) {
        len = 3;
      }
      if (len != 0) {
        const auto unit = static_cast<wchar_t>(value);
        pending.push_back(IsSurrogate(unit) ? L'?' : unit);
        i += len;
        continue;
      }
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

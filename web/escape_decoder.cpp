#include "web/escape_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "base/gbk_chars.h"
#include "base/text_conversion.h"
#include "web/sse2.h"

namespace tandrel {
namespace {

// ReadEscape's answer for an escape the literal cannot hold.
constexpr std::size_t kInvalid = std::string_view::npos;

[[nodiscard]] constexpr bool IsLineTerminator(wchar_t c) noexcept {
  return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029;
}

// What an escaped character (the one after a backslash) becomes in a
// single-quoted literal, as a non-strict ECMAScript engine (as JScript always
// is) reads it.
enum class Escape : std::uint8_t {
  kItself,        // the character itself: \" \/ \\ \' \8 \9 and any other
  kControl,       // \n \r \t \b \f \v: the unit beside it
  kHex,           // \xHH
  kUnicode,       // \uHHHH
  kOctal,         // legacy octal, \0 to \377
  kContinuation,  // an escaped line terminator: nothing (an escaped CR LF pair stays)
};
struct EscapeRule {
  Escape kind = Escape::kItself;
  wchar_t unit = 0;
};

// The one escape table; characters beyond ASCII are themselves, but for the
// line terminators U+2028 and U+2029.
constexpr std::array<EscapeRule, 128> kAsciiEscapes = [] {
  std::array<EscapeRule, 128> rules{};
  rules['n'] = {Escape::kControl, L'\n'};
  rules['r'] = {Escape::kControl, L'\r'};
  rules['t'] = {Escape::kControl, L'\t'};
  rules['b'] = {Escape::kControl, L'\b'};
  rules['f'] = {Escape::kControl, L'\f'};
  rules['v'] = {Escape::kControl, L'\v'};  // the standard's VT; old JScript read a plain v
  rules['x'] = {Escape::kHex, 0};
  rules['u'] = {Escape::kUnicode, 0};
  for (char d = '0'; d <= '7'; ++d) rules[static_cast<unsigned char>(d)] = {Escape::kOctal, 0};
  rules['\r'] = {Escape::kContinuation, 0};
  rules['\n'] = {Escape::kContinuation, 0};
  return rules;
}();

[[nodiscard]] EscapeRule RuleFor(wchar_t c) noexcept {
  if (c < 0x80) return kAsciiEscapes[c];
  return {IsLineTerminator(c) ? Escape::kContinuation : Escape::kItself, 0};
}

// Reads the escape whose character (the one after its backslash) is text[i]
// of `n`: puts what it becomes and returns the index after it, or kInvalid
// for \x or \u without their hexadecimal digits. Never puts a unit before
// it has read what it stands for, so it may write over the text it reads.
template <class Char, class Put>
[[nodiscard]] std::size_t ReadEscape(const Char* text, std::size_t n, std::size_t i, Put&& put) {
  const auto e = static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(text[i]));
  const EscapeRule rule = RuleFor(e);
  switch (rule.kind) {
    case Escape::kItself:
      put(e);
      return i + 1;
    case Escape::kControl:
      put(rule.unit);
      return i + 1;
    case Escape::kHex:
    case Escape::kUnicode: {
      const int digits = rule.kind == Escape::kHex ? 2 : 4;
      if (n - i - 1 < static_cast<std::size_t>(digits)) return kInvalid;
      const long value = HexNumber(text + i + 1, digits);
      if (value < 0) return kInvalid;
      put(static_cast<wchar_t>(value));
      return i + 1 + static_cast<std::size_t>(digits);
    }
    case Escape::kOctal: {
      // \0 alone is NUL; other digits are legacy octal escapes: up to three
      // digits while the value stays within 0377 (\08 is NUL then "8").
      unsigned value = static_cast<unsigned>(e - L'0');
      const std::size_t maxDigits = e <= L'3' ? 3 : 2;
      for (std::size_t digits = 1; digits < maxDigits && i + 1 < n && text[i + 1] >= '0' && text[i + 1] <= '7';
           ++digits) {
        value = value * 8 + static_cast<unsigned>(text[++i] - '0');
      }
      put(static_cast<wchar_t>(value));
      return i + 1;
    }
    case Escape::kContinuation:
      if (e == L'\r' && i + 1 < n && text[i + 1] == '\n') {
        put(L'\r');
        put(L'\n');
        return i + 2;
      }
      return i + 1;
  }
  return i + 1;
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

// ---- the general way ----

// The text made a literal body and decoded to UTF-16, in one pass: a leading
// lone CR goes, "\u" becomes "%u" (or its unit, see TakeBackslashU), "'" the
// curly quote and a stray lead byte "?". ASCII is widened here, and each run
// of other characters is converted whole. Markers are matched at character
// boundaries only: a trail byte such as "\" (5C) belongs to its character.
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

// Reads `text` as the body of a single-quoted string literal. False when the
// literal would be invalid: an unescaped quote or line terminator, a trailing
// lone backslash, or \x / \u without their hexadecimal digits.
// Works in place: a character never takes more room than its escape.
[[nodiscard]] bool ReadStringLiteral(std::wstring& text) {
  const std::size_t n = text.size();
  std::size_t w = 0;
  auto push = [&](wchar_t c) { text[w++] = c; };
  for (std::size_t i = 0; i < n;) {
    const wchar_t c = text[i];
    // A CR LF pair is kept as it is: it ends a line of the page, not of the literal.
    if (c == L'\r' && i + 1 < n && text[i + 1] == L'\n') {
      push(L'\r');
      push(L'\n');
      i += 2;
      continue;
    }
    if (c == L'\'' || IsLineTerminator(c)) return false;
    if (c != L'\\') {
      push(c);
      ++i;
      continue;
    }
    if (++i == n) return false;
    i = ReadEscape(text.data(), n, i, push);
    if (i == kInvalid) return false;
  }
  text.resize(w);
  return true;
}

// The standard's unescape(): %uXXXX and %XX become code units, anything
// malformed stays as it is. Works in place; the text never grows.
void UnescapeInPlace(std::wstring& text) {
  const std::size_t n = text.size();
  std::size_t w = 0;
  for (std::size_t k = 0; k < n;) {
    if (const PercentEscape escape = ReadPercentEscape(text.data() + k, n - k); escape.length != 0) {
      text[w++] = escape.unit;
      k += escape.length;
    } else {
      text[w++] = text[k++];
    }
  }
  text.resize(w);
}

// The last step of both ways: unescape(), then the stand-in undone (only the
// curly quote itself comes back to GBK as A1 AF).
bool FinishUnescape(std::wstring& out) {
  UnescapeInPlace(out);
  if (out.empty()) return false;
  std::replace(out.begin(), out.end(), CurlyQuoteUnit(), L'\'');
  return true;
}

// ---- one pass for texts of ASCII bytes ----

// Bytes ReadAsciiLiteral must look at; all others are copied as they are.
constexpr std::array<bool, 256> kLiteralMarks = [] {
  std::array<bool, 256> marks{};
  for (unsigned b = 0x80; b < 256; ++b) marks[b] = true;
  for (const unsigned char b : {'\\', '\'', '\r', '\n', '%'}) marks[b] = true;
  return marks;
}();

// The ASCII characters that stand for themselves after a backslash and need
// no more thought: not "%" (unescape() reads it) nor "\" (the decoder reads a
// "\u" after it first).
constexpr std::array<bool, 256> kCopiesItself = [] {
  std::array<bool, 256> itself{};
  for (unsigned b = 0; b < 0x80; ++b) itself[b] = kAsciiEscapes[b].kind == Escape::kItself && b != '%' && b != '\\';
  return itself;
}();

// Copies, widened, the bytes from `i` on that ReadAsciiLiteral need not look
// at, and the escaped characters among them that stand for themselves (the
// markup's quotes and slashes); moves `i` and `w` past them. Sixteen bytes at
// a time with SSE2: widening them all before the first that counts is
// harmless, as the output never runs ahead of the input.
void CopyPlainBytes(const unsigned char* bytes, std::size_t n, std::size_t& i, wchar_t* units, std::size_t& w) noexcept {
#if TANDREL_SSE2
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
    if (bytes[i] != '\\' || i + 1 == n || !kCopiesItself[bytes[i + 1]]) return;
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
      CopyPlainBytes(bytes, n, i, units, w);
      continue;
    }
    if (c == '\\' && i + 1 < n) {  // most marks: every character beyond ASCII, quotes and slashes
      if (bytes[i + 1] == 'u') {  // such characters come in runs
        do {
          i = TakeBackslashU(text, i, put);
        } while (i + 1 < n && bytes[i] == '\\' && bytes[i + 1] == 'u');
        continue;
      }
      if (kCopiesItself[bytes[i + 1]]) {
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
    if (e == '\\' && i + 1 < n && bytes[i + 1] == 'u') {
      // The escaped backslash escapes what the decoder makes of the "\u"
      // after it: the same unit.
      i = TakeBackslashU(text, i, put);
      continue;
    }
    if (e >= 0x80) return LiteralRead::kNotAscii;
    i = ReadEscape(bytes, n, i, put);
    if (i == kInvalid) return LiteralRead::kInvalid;
  }
  out.resize(w);
  return LiteralRead::kRead;
}

// ---- plain texts ----

// The escape at `i` (a backslash) is one a plain text may hold.
[[nodiscard]] bool PlainEscapeAt(std::string_view text, std::size_t i) noexcept {
  const std::size_t left = text.size() - i;
  if (left >= 2 && (text[i + 1] == '"' || text[i + 1] == '/')) return true;
  if (left < 6 || text[i + 1] != 'u') return false;
  const long value = HexNumber(text.data() + i + 2, 4);
  return value >= 0x80 && !IsLineTerminator(static_cast<wchar_t>(value));
}

#if TANDREL_SSE2
__m128i Load(const char* at) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
__m128i Equal(__m128i bytes, char c) noexcept { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
// Bytes from `low` to `high`; bytes beyond ASCII compare as negative, so never.
__m128i Within(__m128i bytes, char low, char high) noexcept {
  return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(high + 1)), bytes));
}
__m128i HexDigits(__m128i bytes) noexcept {
  return _mm_or_si128(Within(bytes, '0', '9'), Within(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'f'));
}
// The lanes of the block at `at` where a backslash would start an escape that
// PlainEscapeAt takes; the escape's other bytes are in the five blocks after it.
__m128i PlainEscapes(const char* at) noexcept {
  const __m128i kind = Load(at + 1);
  const __m128i d0 = Load(at + 2), d1 = Load(at + 3), d2 = Load(at + 4), d3 = Load(at + 5);
  const __m128i hex =
      _mm_and_si128(_mm_and_si128(HexDigits(d0), HexDigits(d1)), _mm_and_si128(HexDigits(d2), HexDigits(d3)));
  // Below 0080 (markup) and 2028, 2029 (line ends).
  const __m128i ascii = _mm_and_si128(_mm_and_si128(Equal(d0, '0'), Equal(d1, '0')), Within(d2, '0', '7'));
  const __m128i lineEnds = _mm_and_si128(_mm_and_si128(Equal(d0, '2'), Equal(d1, '0')),
                                         _mm_and_si128(Equal(d2, '2'), Within(d3, '8', '9')));
  const __m128i unicode = _mm_andnot_si128(_mm_or_si128(ascii, lineEnds), _mm_and_si128(Equal(kind, 'u'), hex));
  return _mm_or_si128(_mm_or_si128(Equal(kind, '"'), Equal(kind, '/')), unicode);
}
#endif

}  // namespace

wchar_t CurlyQuoteUnit() {
  static const wchar_t unit = GbkToWide(kCurlyQuote).at(0);
  return unit;
}

bool ReadEscapedText(std::string_view text, std::wstring& out) {
  bool percent = false;
  switch (ReadAsciiLiteral(text, out, percent)) {
    case LiteralRead::kRead: return percent ? FinishUnescape(out) : !out.empty();
    case LiteralRead::kInvalid: return false;
    case LiteralRead::kNotAscii: break;
  }
  return ReadEscapedTextGeneral(text, out);
}

bool ReadEscapedTextGeneral(std::string_view text, std::wstring& out) {
  DecodeForLiteral(text, out);
  return ReadStringLiteral(out) && FinishUnescape(out);
}

bool FindInPlainText(std::string_view text, char stop, std::vector<std::size_t>& stops) {
  stops.clear();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if TANDREL_SSE2
  // Sixteen bytes at a time while five more follow them (an escape's rest).
  for (; n - i >= 16 + 5; i += 16) {
    const __m128i block = Load(text.data() + i);
    const __m128i bad = _mm_or_si128(_mm_or_si128(Equal(block, '\''), Equal(block, '%')),
                                     _mm_or_si128(Equal(block, '\r'), Equal(block, '\n')));
    // The top bit of each byte marks the bytes beyond ASCII.
    if ((_mm_movemask_epi8(bad) | _mm_movemask_epi8(block)) != 0) return false;
    const __m128i escapes = Equal(block, '\\');
    if (_mm_movemask_epi8(escapes) != 0 && _mm_movemask_epi8(_mm_andnot_si128(PlainEscapes(text.data() + i), escapes)) != 0) {
      return false;
    }
    for (auto found = static_cast<unsigned>(_mm_movemask_epi8(Equal(block, stop))); found != 0; found &= found - 1) {
      stops.push_back(i + static_cast<std::size_t>(std::countr_zero(found)));
    }
  }
#endif
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || c == '\'' || c == '%' || c == '\r' || c == '\n') return false;
    if (c == '\\' && !PlainEscapeAt(text, i)) return false;
    if (text[i] == stop) stops.push_back(i);
  }
  return true;
}

void AppendPlainText(std::string_view text, std::wstring& out) {
  const wchar_t curlyQuote = CurlyQuoteUnit();
  for (std::size_t i = 0; i < text.size();) {
    const PlainUnit each = PlainUnitAt(text, i);
    out += each.unit == curlyQuote ? L'\'' : each.unit;
    i += each.length;
  }
}

}  // namespace tandrel

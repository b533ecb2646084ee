// Text encodings around the search traffic. All texts are GBK bytes
// (code page 936); none of these functions keeps state. Conversions between
// GBK, UTF-16 and UTF-8 are in base/text_conversion.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk_chars.h"

namespace tandrel {

// Percent-encodes a text for a URL query (upper-case hex).
[[nodiscard]] std::string UrlEncode(std::string_view text, bool keepUnreserved, bool utf8);

// Decodes the escape sequences in which the search service returns its text:
// the text is read as the body of a single-quoted ECMAScript string literal,
// as a non-strict engine reads it (\n \r \t \b \f \v, \xHH, \uHHHH, line
// continuations, legacy octal \0-\377, \8 \9 and any other escaped character
// for itself), then unescape() is applied. The text is only ever read as data,
// never evaluated. When it is no valid literal (an unescaped line break or
// quote, a trailing lone backslash, \x or \u without their hex digits) or
// decodes to nothing, UnescapeFallback's result is used. CR LF pairs survive;
// markers are matched at GBK character boundaries only, and a lead byte that
// pairs with nothing comes out as "?" without taking the byte after it.
[[nodiscard]] std::string UnescapeText(std::string_view text);
// UnescapeText's result in UTF-16, before its way back to GBK (characters GBK
// lacks are still themselves). False when UnescapeText takes the fallback's
// result; `out` is then of no use.
bool UnescapeToWide(std::string_view text, std::wstring& out);
// The same by the general way, which every text can take (pages of ASCII
// bytes take a quicker one), so that the two can be checked against each other.
bool UnescapeToWideGeneral(std::string_view text, std::wstring& out);

// %uXXXX and %XX decoding without the string-literal step.
[[nodiscard]] std::string UnescapeFallback(std::string_view text);

// The text with every lead byte that pairs with nothing replaced by "?", so a
// conversion cannot take the byte after it as its trail.
[[nodiscard]] std::string MendStrayLeadBytes(std::string_view text);

// Replaces `out` by the text's GBK characters in order; returns their number.
std::size_t SplitGbkChars(std::string_view text, std::vector<std::string>& out);

}  // namespace tandrel

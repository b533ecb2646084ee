// Text encodings around the search traffic. All texts are GBK bytes
// (code page 936); none of these functions keeps state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// The one code page of every text inside the system; always named, never CP_ACP.
inline constexpr unsigned kGbkCodePage = 936;

// Percent-encodes a text for a URL query (upper-case hex).
[[nodiscard]] std::string UrlEncode(std::string_view text, bool keepUnreserved, bool utf8);

// The UTF-8 bytes of a GBK text, without a terminating zero.
[[nodiscard]] std::string GbkToUtf8(std::string_view text);

// Decodes the escape sequences in which the search service returns its text.
[[nodiscard]] std::string UnescapeText(std::string_view text);

// %uXXXX and %XX decoding without the string-literal step.
[[nodiscard]] std::string UnescapeFallback(std::string_view text);

// UTF-16 of a GBK text and back, through code page 936. Characters that GBK
// cannot hold (lone surrogates included) become "?".
[[nodiscard]] std::wstring GbkToWide(std::string_view text);
[[nodiscard]] std::string WideToGbk(std::wstring_view text);

// Replaces `out` by the text's GBK characters in order; returns their number.
std::size_t SplitGbkChars(std::string_view text, std::vector<std::string>& out);

}  // namespace tandrel

// The demo search service's answers: a fixed corpus of question titles and
// the one-line JSON pages the mobile search returns for "/search/get".
// Everything is deterministic: the same query and page give the same bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel::searchdemo {

inline constexpr int kResultsPerPage = 10;
inline constexpr std::string_view kSearchPath = "/search/get";

// The corpus, UTF-8, without duplicates.
[[nodiscard]] const std::vector<std::string>& CorpusTitles();

// The decoded value of the first `key` in a query string ("a=1&b=2"); '+' is a blank.
[[nodiscard]] std::optional<std::string> QueryValue(std::string_view query, std::string_view key);

// The corpus titles (UTF-8) of one result page, best match first.
[[nodiscard]] std::vector<std::string> ResultTitles(std::string_view queryUtf8, int page);

// The response body for a query (UTF-8) and page: ASCII JSON on one line.
[[nodiscard]] std::string SearchPageBody(std::string_view queryUtf8, int page);

// A JSON string's content for UTF-8 text: '"', '/' and '\' escaped, and
// every character beyond ASCII as \uXXXX.
[[nodiscard]] std::string JsonEscape(std::string_view utf8);

}  // namespace tandrel::searchdemo

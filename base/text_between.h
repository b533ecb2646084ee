// A piece of text between two markers, for the cookie lines of web/ and the
// window's branding text alike.
#pragma once

#include <string>
#include <string_view>

namespace tandrel {

// The text after the first `start` up to the first `end` after it; empty when
// either is missing. Case-sensitive.
[[nodiscard]] inline std::string TextBetween(std::string_view text, std::string_view start, std::string_view end) {
  const std::size_t from = text.find(start);
  if (from == std::string_view::npos) return {};
  const std::size_t begin = from + start.size();
  const std::size_t to = text.find(end, begin);
  if (to == std::string_view::npos) return {};
  return std::string(text.substr(begin, to - begin));
}

}  // namespace tandrel

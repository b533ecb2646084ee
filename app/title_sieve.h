// Sifting a result page: its text decoded, the titles taken out with the
// title pattern, filtered by the keyword's characters and recorded as seen.
// All texts are GBK bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/harvest_run.h"

namespace tandrel {

// The titles of a decoded page: the first group of every match of the title
// pattern, exactly as the regular-expression object finds them with the
// run's flags (the class text in any letter case, the title up to the next
// "</" and never across CR or LF, matches one after another). Walks the text
// by GBK characters, so no trail byte is taken for markup.
void ExtractTitles(std::string_view text, std::vector<std::string_view>& titles);

// One keyword line's sifting of response bodies: decodes a body, extracts the
// titles, filters them by the keyword's characters and records them as seen.
class TitleSieve {
 public:
  // Empties the seen words and records the normalised keyword.
  void StartLine(std::string_view keyword);
  // Appends to `publish` the titles of the body that are new, pass the filter
  // and hold neither "..." nor "</"; every title that passes is recorded.
  void Sift(std::string_view body, std::vector<std::string>& publish);
  [[nodiscard]] const OrderedTextSet& SeenWords() const noexcept { return seen_; }
  // True when the title holds every character of the keyword, compared as
  // characters, letters in either case (the system's lower-case mapping).
  [[nodiscard]] bool PassesFilter(std::string_view title);

 private:
  std::wstring keywordChars_;  // lower case, repeats kept
  std::wstring titleScratch_;
  std::vector<std::string_view> titles_;
  OrderedTextSet seen_;
};

}  // namespace tandrel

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
// "</" and never across CR or LF, matches one after another). The GBK form
// takes a lead only at a character boundary, so no trail byte is taken for
// markup; the UTF-16 form reads the same page before its way back to GBK.
void ExtractTitles(std::string_view text, std::vector<std::string_view>& titles);
void ExtractTitles(std::wstring_view text, std::vector<std::wstring_view>& titles);

// One keyword line's sifting of response bodies: decodes a body, extracts the
// titles, filters them by the keyword's characters and records them as seen.
// Its buffers are kept from page to page.
class TitleSieve {
 public:
  // Empties the seen words and records the normalised keyword.
  void StartLine(std::string_view keyword);
  // Appends to `publish` the titles of the body that are new, pass the filter
  // and hold neither "..." nor "</"; every title that passes is recorded.
  // A title passes when it holds every character of the keyword, compared as
  // characters, letters in either case (the system's lower-case mapping).
  void Sift(std::string_view body, std::vector<std::string>& publish);
  [[nodiscard]] const OrderedTextSet& SeenWords() const noexcept { return seen_; }

 private:
  // Fills titles_ (GBK, each ended by LF) from the body, from wideTitles_
  // where the body could be read as a literal.
  void TakeTitles(std::string_view body);
  // Fills lowered_ with the spaceless titles in UTF-16, lower case, each ended by LF.
  void LowerTitles();
  [[nodiscard]] bool HoldsKeyword(std::wstring_view title) const;

  std::wstring keywordChars_;  // lower case, repeats kept
  std::wstring page_;
  std::vector<std::wstring_view> wideFound_;
  std::vector<std::string_view> found_;
  std::wstring wideTitles_;
  std::string titles_;     // as found
  bool titlesKept_ = false;  // titles_ holds every character of wideTitles_
  std::string spaceless_;  // the same without blanks: what is filtered, recorded and listed
  std::string mended_;
  std::wstring lowered_;
  OrderedTextSet seen_;
};

}  // namespace tandrel

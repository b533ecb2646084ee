// Sifting a result page: its text decoded, the titles taken out with the
// title pattern, filtered by the keyword's characters and recorded as seen.
// Bodies, keywords and titles are GBK bytes; a page is read in UTF-16 on the way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ordered_text_set.h"
#include "app/output_file.h"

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
  // Titles, and so the seen words, are GBK unless set to UTF-8 here, which
  // keeps every character of the page. Set before StartLine.
  void SetTitleEncoding(OutputEncoding encoding) noexcept { encoding_ = encoding; }
  // Empties the seen words and records the normalised keyword (GBK).
  void StartLine(std::string_view keyword);
  // Appends to `publish` the titles of the body that are new, pass the filter
  // and hold neither "..." nor "</"; every title that passes is recorded.
  // A title passes when it holds every character of the keyword, compared as
  // characters, letters in either case (the system's lower-case mapping).
  // The titles are views of the seen words' own bytes, so a page costs no
  // allocation per title: they stay valid until the next StartLine.
  void Sift(std::string_view body, std::vector<std::string_view>& publish);
  // The same, and beside each published title its UTF-8 text with every
  // character the page had (what the list shows), into `shown`.
  void Sift(std::string_view body, std::vector<std::string_view>& publish, std::vector<std::string>& shown);
  [[nodiscard]] const OrderedTextSet& SeenWords() const noexcept { return seen_; }
  // Records a word as seen on this line, as a run that goes on from a saved
  // state finds it (in the seen words' encoding).
  void Recall(std::string_view word) { seen_.Add(word); }

 private:
  // The titles in wideFound_: those that may pass the filter go to
  // titles_ (GBK, each ended by LF) and their lowered UTF-16 text to checks_.
  // False when a character became "?" on the way to GBK: checks_ is then of no use.
  bool TakeWideTitles();
  // The titles of a page that is no valid literal, all of them, to titles_.
  void TakeGbkTitles(std::string_view body);
  // checks_ from the GBK titles in spaceless_.
  void CheckGbkTitles();
  // Every keyword character but `except` is in the (lowered) title.
  [[nodiscard]] bool HoldsKeyword(std::wstring_view title, std::optional<wchar_t> except = std::nullopt) const;

  // Both Sifts; `shown` may be null.
  void SiftInto(std::string_view body, std::vector<std::string_view>& publish, std::vector<std::string>* shown);
  // The UTF-8 text of the title on line n of titles_.
  [[nodiscard]] std::string ShownText(std::size_t n, std::string_view title) const;
  // titles_ gets the wide titles in the title encoding; false when a character became "?".
  bool AppendTitles(std::wstring_view wide);

  OutputEncoding encoding_ = OutputEncoding::kGbk;
  std::wstring keywordChars_;  // lower case, repeats kept
  std::vector<std::wstring_view> keptWide_;  // the wide titles behind titles_' lines; empty on the GBK path
  std::wstring page_;  // the decoded page, or only its titles when they were found in the raw page
  std::vector<std::size_t> rawStops_;  // the places of '>' in the raw page
  std::vector<std::pair<std::size_t, std::size_t>> rawFound_;  // byte ranges of the titles in the raw page
  std::vector<std::size_t> rawEnds_;  // where each decoded title ends in page_
  std::vector<std::wstring_view> wideFound_;
  std::vector<std::string_view> found_;
  std::wstring wideTitles_;
  std::string titles_;     // as found
  std::string spaceless_;  // the same without blanks: what is filtered, recorded and listed
  std::string mended_;
  std::wstring lowered_;
  std::vector<std::wstring_view> checks_;  // what the filter reads of each title, lowered
  OrderedTextSet seen_;
};

}  // namespace tandrel

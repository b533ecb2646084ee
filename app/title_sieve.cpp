#include "app/title_sieve.h"

#include <windows.h>

#include <cstring>

#include "base/text_conversion.h"
#include "web/encodings.h"

namespace tandrel {
namespace {

void RemoveAll(std::string& text, std::string_view what) {
  std::size_t found = text.find(what);
  if (found == std::string::npos) return;
  std::size_t out = found;
  std::size_t in = found + what.size();
  // Occurrences are taken from the text not yet moved, which lies ahead of `out`.
  while ((found = text.find(what, in)) != std::string::npos) {
    std::memmove(text.data() + out, text.data() + in, found - in);
    out += found - in;
    in = found + what.size();
  }
  std::memmove(text.data() + out, text.data() + in, text.size() - in);
  text.resize(out + text.size() - in);
}

// The fixed text before every title (kTitlePattern without its group and end).
constexpr std::string_view kTitleLead = "search-line2 g-lineclamp\">";

char AsciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `lead` (ASCII, lower case) at byte `at`, letters in either case.
bool LeadAt(std::string_view text, std::size_t at, std::string_view lead) noexcept {
  if (text.size() - at < lead.size()) return false;
  for (std::size_t k = 0; k < lead.size(); ++k) {
    if (AsciiLower(text[at + k]) != lead[k]) return false;
  }
  return true;
}

// The system's lower-case mapping, in place.
void LowerInPlace(std::wstring& text) {
  if (text.empty()) return;
  LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, text.data(), static_cast<int>(text.size()), text.data(),
               static_cast<int>(text.size()));
}

}  // namespace

void ExtractTitles(std::string_view text, std::vector<std::string_view>& titles) {
  titles.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    if (AsciiLower(text[i]) != kTitleLead[0]) {
      i += GbkCharLength(text, i);
      continue;
    }
    if (!LeadAt(text, i, kTitleLead)) {
      i += GbkCharLength(text, i);
      continue;
    }
    // The lazy group ends at the first "</"; a line end before it means no
    // match here, and the search goes on after the lead's first character.
    const std::size_t begin = i + kTitleLead.size();
    std::size_t j = begin;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n' && text.compare(j, 2, "</") != 0) {
      j += GbkCharLength(text, j);
    }
    if (j < text.size() && text[j] == '<') {
      titles.push_back(text.substr(begin, j - begin));
      i = j + 2;
    } else {
      ++i;
    }
  }
}

void TitleSieve::StartLine(std::string_view keyword) {
  seen_.Clear();
  seen_.Add(keyword);
  keywordChars_ = GbkToWide(MendStrayLeadBytes(keyword));
  LowerInPlace(keywordChars_);
}

bool TitleSieve::PassesFilter(std::string_view title) {
  if (keywordChars_.empty()) return true;
  titleScratch_ = GbkToWide(MendStrayLeadBytes(title));
  LowerInPlace(titleScratch_);
  for (const wchar_t c : keywordChars_) {
    if (titleScratch_.find(c) == std::wstring::npos) return false;
  }
  return true;
}

void TitleSieve::Sift(std::string_view body, std::vector<std::string>& publish) {
  // Line ends after the last character change nothing (a lone LF there would
  // make the page no valid literal).
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  std::string text = UnescapeText(body);
  RemoveAll(text, "<b>");
  RemoveAll(text, "</b>");
  ExtractTitles(text, titles_);
  for (const std::string_view found : titles_) {
    std::string title = RemoveSpaces(found);
    if (!PassesFilter(title)) continue;
    // Recorded even when it is not listed, so it is still searched later.
    if (!seen_.Add(title)) continue;
    if (title.find("...") != std::string::npos || title.find("</") != std::string::npos) continue;
    publish.push_back(std::move(title));
  }
}

}  // namespace tandrel

#include "web/dedupe.h"

#include "web/encodings.h"
#include "web/keyed_collection.h"

namespace tandrel {

void SplitBySeparator(std::string_view text, std::string_view separator, std::vector<std::string>& pieces) {
  pieces.clear();
  if (text.empty()) return;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      if (start < text.size()) pieces.emplace_back(text.substr(start));
      return;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

std::string JoinItems(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].empty()) continue;
    out += items[i];
    if (i + 1 < items.size()) out += separator;
  }
  return out;
}

std::string DedupeItems(std::string& text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    SplitGbkChars(text, pieces);
  } else {
    SplitBySeparator(text, separator, pieces);
  }
  KeyedCollection seen;
  // Without a table nothing can be compared; the text stays as it is rather than being lost.
  if (!seen.Init(KeyedCollection::kText)) return text;
  std::vector<std::string> kept;
  kept.reserve(pieces.size());
  for (auto& piece : pieces) {
    if (seen.Set(std::string_view(piece), 0) == 1) kept.push_back(std::move(piece));
  }
  text = JoinItems(kept, separator);
  return text;
}

}  // namespace tandrel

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

namespace {
// Shared by JoinItems and DedupeItems, which joins views of its input.
template <class Items>
std::string Join(const Items& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].empty()) continue;
    out += items[i];
    if (i + 1 < items.size()) out += separator;
  }
  return out;
}
}  // namespace

std::string JoinItems(const std::vector<std::string>& items, std::string_view separator) {
  return Join(items, separator);
}

std::string DedupeItems(std::string& text, std::string_view separator) {
  KeyedCollection seen;
  // Without a table nothing can be compared; the text stays as it is rather than being lost.
  if (!seen.Init(KeyedCollection::kText)) return text;
  std::vector<std::string> characters;
  std::vector<std::string_view> pieces;
  if (separator.empty()) {
    SplitGbkChars(text, characters);
    pieces.assign(characters.begin(), characters.end());
  } else if (!text.empty()) {
    // The pieces SplitBySeparator gives, as views of the text.
    std::string_view rest(text);
    for (;;) {
      const std::size_t at = rest.find(separator);
      if (at == std::string_view::npos) {
        if (!rest.empty()) pieces.push_back(rest);
        break;
      }
      pieces.push_back(rest.substr(0, at));
      rest.remove_prefix(at + separator.size());
    }
  }
  std::vector<std::string_view> kept;
  kept.reserve(pieces.size());
  for (const auto piece : pieces) {
    if (seen.Set(piece, 0) == 1) kept.push_back(piece);
  }
  text = Join(kept, separator);
  return text;
}

}  // namespace tandrel

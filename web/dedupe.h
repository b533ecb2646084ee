// Separator-joined item lists and the removal of repeated items from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// Byte-wise split; an empty text gives no pieces, an empty separator the
// whole text, and a separator at the very end no empty last piece.
void SplitBySeparator(std::string_view text, std::string_view separator, std::vector<std::string>& pieces);

// Joins the items; an empty item adds nothing, not even a separator, and
// the last item gets none, so an empty last item leaves the separator of
// the item before it at the end.
[[nodiscard]] std::string JoinItems(const std::vector<std::string>& items, std::string_view separator);

// Keeps the first of equal items (byte for byte) in order; an empty separator
// splits into GBK characters. The result also replaces `text`.
std::string DedupeItems(std::string& text, std::string_view separator);

}  // namespace tandrel

/*
 * Keeps each distinct text once, in insertion order. Add probes an open-addressing table by the
 * text's hash and, if the text is absent, copies its bytes into the current block and appends a
 * view of them to members_. A slot holds only a hash and a 1-based member number, so growing
 * rehashes without rereading any text, while Remove renumbers and reindexes every member. Views
 * stay valid until Clear frees the blocks.
 */
#include "app/ordered_text_set.h"

#include <functional>

namespace tandrel {

namespace {

constexpr std::size_t kTextBlockSize = 64 * 1024;

std::uint32_t TextHash(std::string_view text) noexcept {
  // Mixed down to 32 bits the same way whatever the width of size_t.
  const auto hash = static_cast<std::uint64_t>(std::hash<std::string_view>{}(text));
  // Keeps the high 32 bits of the product with a fixed odd constant.
  return static_cast<std::uint32_t>((hash * 0x9E3779B97F4A7C15ull) >> 32);
}

}  // namespace

std::size_t OrderedTextSet::Find(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  // Linear probing from hash & mask: with 16 slots, hash 0x25 starts at slot 5 and wraps after 15.
  // It always ends because the table is kept at most half full, and Contains never calls it on an
  // empty table.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.member == 0) return i;
    if (slot.hash == hash && members_[slot.member - 1] == text) return i;
  }
}

void OrderedTextSet::Rebuild(std::size_t slotCount) {
  std::vector<Slot> slots(slotCount);
  const std::size_t mask = slotCount - 1;
  for (const Slot& slot : slots_) {
    if (slot.member == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots[i].member != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_.swap(slots);
}

std::string_view OrderedTextSet::Store(std::string_view text) {
  if (text.empty()) return {};
  // A text that overflows the current block abandons that block's tail, and a text longer than 64
  // KiB gets a block of exactly its size.
  if (blocks_.empty() || blockSize_ - blockUsed_ < text.size()) {
    blockSize_ = std::max(kTextBlockSize, text.size());
    // Not zeroed: only the bytes copied in are ever read.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::copy(text.begin(), text.end(), at);
  blockUsed_ += text.size();
  return {at, text.size()};
}

bool OrderedTextSet::Add(std::string_view text) {
  // The first Add makes 16 slots, and the ninth member ((8+1)*2 = 18 > 16) doubles them to 32.
  if ((members_.size() + 1) * 2 > slots_.size()) Rebuild(std::max<std::size_t>(16, slots_.size() * 2));
  const std::uint32_t hash = TextHash(text);
  const std::size_t at = Find(text, hash);
  if (slots_[at].member != 0) return false;
  members_.push_back(Store(text));
  slots_[at] = Slot{hash, static_cast<std::uint32_t>(members_.size())};
  return true;
}

bool OrderedTextSet::Contains(std::string_view text) const {
  return !slots_.empty() && slots_[Find(text, TextHash(text))].member != 0;
}

std::vector<std::string> OrderedTextSet::Keys() const { return {members_.begin(), members_.end()}; }

bool OrderedTextSet::Remove(std::string_view text) {
  if (!Contains(text)) return false;
  members_.erase(std::find(members_.begin(), members_.end(), text));
  // Member numbers after it have shifted: index them anew (the bytes stay in their block).
  std::vector<Slot> slots(slots_.size());
  slots_.swap(slots);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t m = 0; m < members_.size(); ++m) {
    const std::uint32_t hash = TextHash(members_[m]);
    std::size_t i = hash & mask;
    while (slots_[i].member != 0) i = (i + 1) & mask;
    slots_[i] = Slot{hash, static_cast<std::uint32_t>(m + 1)};
  }
  return true;
}

void OrderedTextSet::Clear() noexcept {
  members_.clear();
  slots_.clear();
  // Views handed out by At before this call no longer point at live bytes.
  blocks_.clear();
  blockUsed_ = 0;
  blockSize_ = 0;
}

}  // namespace tandrel

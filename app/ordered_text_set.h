// A set of byte strings that remembers the order they came in: the crawl's
// queue of search words and its record of titles already seen, in the run's
// encoding (GBK or UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// Texts in insertion order, compared byte for byte. Adding is O(1): a
// flat hash index over the members, whose bytes sit in large blocks that
// never move, so a crawl of millions of titles costs no allocation per title.
class OrderedTextSet {
 public:
  OrderedTextSet() = default;
  OrderedTextSet(const OrderedTextSet&) = delete;
  OrderedTextSet& operator=(const OrderedTextSet&) = delete;

  // Appends the text unless already there; true when it was new.
  bool Add(std::string_view text);
  [[nodiscard]] bool Contains(std::string_view text) const;
  // Copies of all members, oldest first.
  [[nodiscard]] std::vector<std::string> Keys() const;
  // Removes the member equal to the text; rare, so it costs O(n).
  bool Remove(std::string_view text);
  void Clear() noexcept;
  [[nodiscard]] std::size_t Count() const noexcept { return members_.size(); }
  // The member at a 0-based position in insertion order; its bytes stay put
  // while texts are added, until the set is cleared.
  [[nodiscard]] std::string_view At(std::size_t index) const { return members_[index]; }

 private:
  struct Slot {
    std::uint32_t hash = 0;    // also gives the slot, so growing never rereads a text
    std::uint32_t member = 0;  // index + 1; 0 marks an empty slot
  };
  // The slot holding the text, or the empty slot where it would go.
  [[nodiscard]] std::size_t Find(std::string_view text, std::uint32_t hash) const;
  void Rebuild(std::size_t slotCount);
  [[nodiscard]] std::string_view Store(std::string_view text);

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockUsed_ = 0;
  std::size_t blockSize_ = 0;
  std::deque<std::string_view> members_;  // grows without copying what it holds
  std::vector<Slot> slots_;               // power-of-two size, at most half full
};

}  // namespace tandrel

// The system's own hash table: keys of one type mapped to values of one type,
// separate chaining, Fibonacci bucket selection and a private heap per table,
// so that all entries go at once when the table is cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "web/private_heap.h"
#include "web/simd_text.h"

namespace tandrel {

using ByteArray = std::vector<std::uint8_t>;

// A value of type 99: an object handled through the table's ObjectClass.
struct CollectionObject {
  void* pointer = nullptr;
  friend bool operator==(const CollectionObject&, const CollectionObject&) = default;
};

// How the table copies and releases values of type 99.
struct ObjectClass {
  std::function<void*(void*)> copy;    // a new object equal to the given one
  std::function<void(void*)> release;  // frees an object made by copy
  [[nodiscard]] bool complete() const noexcept { return copy && release; }
};

class KeyedCollection {
 public:
  // Key and value types.
  static constexpr int kInteger = 3;
  static constexpr int kText = 10;
  static constexpr int kBytes = 11;
  static constexpr int kObject = 99;  // values only

  // Arguments refer to the caller's data; results are the caller's own copies.
  using KeyRef = std::variant<std::int32_t, std::string_view, std::span<const std::uint8_t>>;
  using ValueRef = std::variant<std::int32_t, std::string_view, std::span<const std::uint8_t>, CollectionObject>;
  using Key = std::variant<std::int32_t, std::string, ByteArray>;
  using Value = std::variant<std::int32_t, std::string, ByteArray, CollectionObject>;

  // Widths of the text-length and byte-equality routines (web/simd_text.h).
  using VectorPath = simd::Path;

  KeyedCollection() noexcept = default;
  virtual ~KeyedCollection();
  // A copy owns its own heap and entries (equal keys, values and order).
  KeyedCollection(const KeyedCollection& other);
  KeyedCollection& operator=(const KeyedCollection& other);
  KeyedCollection(KeyedCollection&& other) noexcept;
  KeyedCollection& operator=(KeyedCollection&& other) noexcept;

  // Clears, then makes a fresh heap and bucket array. Other key types mean 3,
  // other value types 3; capacity: at least 16, rounded down to a power of two,
  // 2^30 at most; load factor outside (1e-7, 1 - 1e-7) means 0.75.
  virtual bool Init(std::optional<int> keyType = {}, std::optional<int> valueType = {},
                    std::optional<std::int64_t> capacity = {}, std::optional<float> loadFactor = {});
  // Releases object values and destroys the heap; unusable until the next Init.
  virtual void Clear() noexcept;
  // Rehashes into a new bucket array (capacity normalised as for Init).
  virtual bool Resize(std::int64_t newCapacity);

  [[nodiscard]] static std::uint32_t HashText(std::string_view text) noexcept;
  [[nodiscard]] static std::uint32_t HashBytes(std::span<const std::uint8_t> bytes) noexcept;
  // Zero-terminated texts; 0 when equal, else the sign of the first differing byte.
  [[nodiscard]] static int CompareText(const char* a, const char* b) noexcept;
  [[nodiscard]] static std::size_t TextLength(const char* text) noexcept;
  [[nodiscard]] static bool BytesEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) noexcept;
  [[nodiscard]] static std::uint32_t Log2(std::uint64_t value) noexcept;

  virtual void ReleaseObjectValues() noexcept;

  // A key or value whose kind is not the table's type is refused (0 / false);
  // text and byte-array values are accepted in either form.
  // Set: 1 for a new key, 2 for a replaced value, 0 when refused.
  virtual int Set(KeyRef key, ValueRef value);
  // Fresh copies of text and byte-array values; object values are the
  // table's own pointers. Absent: the value type's zero with found false.
  [[nodiscard]] virtual Value Get(KeyRef key, bool* found = nullptr) const;
  // A copy of an object value made through the object class (the stored
  // pointer when no class is set); the caller owns it.
  virtual bool ReadObjectValue(KeyRef key, void*& object) const;
  virtual bool Remove(KeyRef key);
  [[nodiscard]] virtual bool Contains(KeyRef key) const;
  [[nodiscard]] std::uint32_t Capacity() const noexcept { return capacity_; }
  [[nodiscard]] std::uint32_t Count() const noexcept { return count_; }
  // Bucket order, each chain from its head.
  virtual std::size_t Keys(std::vector<Key>& out) const;
  virtual std::size_t Values(std::vector<Value>& out) const;

  // Iteration over the same order as Keys. A Set that grows the table
  // restarts it; removing the current entry does not disturb it.
  virtual void ResetCursor() noexcept;
  virtual bool Next(Key& key, Value& value);
  virtual bool NextKey(Key& key);
  virtual bool NextValue(Value& value);

  // Taken only with both halves: a class that only releases would free the
  // caller's own objects, one that only copies would leak every copy. False
  // when refused (an empty class too); the class in use then stays.
  virtual bool SetObjectClass(ObjectClass objectClass);

  [[nodiscard]] int KeyType() const noexcept { return keyType_; }
  [[nodiscard]] int ValueType() const noexcept { return valueType_; }
  [[nodiscard]] float LoadFactor() const noexcept { return loadFactor_; }

  // The path in use: the widest the processor and the OS support, fixed at
  // the first table (or first use of the routines).
  [[nodiscard]] static VectorPath ActiveVectorPath() noexcept;
  [[nodiscard]] static bool PathSupported(VectorPath path) noexcept;
  // The routines on a given path, so every path can be checked on one machine.
  [[nodiscard]] static std::size_t TextLengthWith(VectorPath path, const char* text) noexcept;
  [[nodiscard]] static bool BytesEqualWith(VectorPath path, const void* a, const void* b, std::size_t n) noexcept;

 private:
  struct Node;
  struct KeyBytes;

  [[nodiscard]] bool ValidKey(const KeyRef& key) const noexcept;
  [[nodiscard]] static KeyBytes Describe(const KeyRef& key) noexcept;
  [[nodiscard]] std::uint32_t Bucket(std::uint32_t hash) const noexcept {
    return static_cast<std::uint32_t>(hash * 0x9E3779B9u) >> shift_;
  }
  [[nodiscard]] Node* Find(const KeyBytes& key, Node*** link) const noexcept;
  [[nodiscard]] bool NodeMatches(const Node* node, const KeyBytes& key) const noexcept;
  [[nodiscard]] std::uintptr_t StoreValue(const ValueRef& value);
  void ReleaseValue(std::uintptr_t stored) noexcept;
  [[nodiscard]] Key KeyOf(const Node* node) const;
  [[nodiscard]] Value ValueOf(std::uintptr_t stored) const;
  [[nodiscard]] Value EmptyValue() const;
  [[nodiscard]] Node* Advance() noexcept;
  void CopyFrom(const KeyedCollection& other);
  void MoveFrom(KeyedCollection& other) noexcept;

  PrivateHeap heap_;
  Node** buckets_ = nullptr;
  std::uint32_t capacity_ = 0;
  float loadFactor_ = 0.75f;
  std::uint32_t count_ = 0;
  std::uint32_t threshold_ = 0;
  std::uint32_t shift_ = 32;
  int keyType_ = kInteger;
  int valueType_ = kInteger;
  std::uint32_t cursorBucket_ = 0;  // next bucket to look at
  Node* cursorNode_ = nullptr;      // entry handed out last
  ObjectClass objectClass_;
  // Looked up with the table, so the chains compare keys without the lookup.
  simd::BytesEqualFn bytesEqual_ = simd::ActiveBytesEqual();
};

}  // namespace tandrel

/*
 * Implements a chained hash table whose nodes, stored values and bucket array all live in one
 * private heap, so Clear frees them by destroying the heap. Lookups reduce a key to a KeyBytes
 * (hash, data, length), pick a bucket from the hash with Fibonacci multiplication, and walk that
 * chain through Find, which also returns the link that points at the match for Set and Remove to
 * rewrite. Text and byte values are copied into heap blocks, and object values pass through the
 * ObjectClass copy and release pair. A cursor of bucket index plus last node drives Next, and
 * Remove and Resize adjust it.
 */
#include "web/keyed_collection.h"

#include <windows.h>

#include <bit>
#include <cstring>
#include <utility>

#include "web/simd_text.h"

namespace tandrel {

// These static routines forward to web/simd_text; the table itself compares keys through
// bytesEqual_, fixed when it is built.
bool KeyedCollection::PathSupported(VectorPath path) noexcept { return simd::PathSupported(path); }

KeyedCollection::VectorPath KeyedCollection::ActiveVectorPath() noexcept { return simd::ActivePath(); }

std::size_t KeyedCollection::TextLengthWith(VectorPath path, const char* text) noexcept {
  return simd::TextLengthWith(path, text);
}

bool KeyedCollection::BytesEqualWith(VectorPath path, const void* a, const void* b, std::size_t n) noexcept {
  return simd::BytesEqualWith(path, a, b, n);
}

std::size_t KeyedCollection::TextLength(const char* text) noexcept { return simd::TextLength(text); }

bool KeyedCollection::BytesEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) noexcept {
  // Sizes are compared first, so the vector routine only ever sees two ranges of the same length.
  return a.size() == b.size() && simd::BytesEqual(a.data(), b.data(), a.size());
}

int KeyedCollection::CompareText(const char* a, const char* b) noexcept {
  const std::size_t la = TextLength(a);
  const std::size_t lb = TextLength(b);
  // Equal lengths with equal bytes are the only way to return 0; the vector routine answers that
  // case.
  if (la == lb && simd::ActiveBytesEqual()(reinterpret_cast<const std::uint8_t*>(a),
                                            reinterpret_cast<const std::uint8_t*>(b), la)) {
    return 0;
  }
  // Comparing the shorter length plus its terminator always meets a differing byte, compared
  // unsigned: "ab" against "abc" compares 0 with 'c' and gives -1.
  const int c = std::memcmp(a, b, (la < lb ? la : lb) + 1);
  return c < 0 ? -1 : 1;
}

namespace {
// h = h * 31 + b over every byte, wrapping in 32 bits. Four bytes per step
// (h * 31^4 + b0 * 31^3 + b1 * 31^2 + b2 * 31 + b3) give the same value with
// a quarter of the dependent multiplications.
std::uint32_t Hash31(const std::uint8_t* p, std::size_t n) noexcept {
  // Example: "ab" gives 97 * 31 + 98 = 3105; the four-byte step uses 31^4 = 923521, 31^3 = 29791
  // and 31^2 = 961.
  std::uint32_t h = 0;
  for (; n >= 4; p += 4, n -= 4) {
    h = h * 923521u + p[0] * 29791u + p[1] * 961u + p[2] * 31u + p[3];
  }
  for (; n > 0; ++p, --n) h = h * 31u + *p;
  return h;
}
}  // namespace

std::uint32_t KeyedCollection::HashText(std::string_view text) noexcept {
  return Hash31(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::uint32_t KeyedCollection::HashBytes(std::span<const std::uint8_t> bytes) noexcept {
  return Hash31(bytes.data(), bytes.size());
}

std::uint32_t KeyedCollection::Log2(std::uint64_t value) noexcept {
  // Only exact powers of two get their exponent (16 gives 4); every other value, 0 included, gives
  // 0, so callers pass normalised capacities only.
  if (!std::has_single_bit(value)) return 0;
  return static_cast<std::uint32_t>(std::countr_zero(value));
}

// ---------------------------------------------------------------------------

// An entry. Text keys follow inline with their terminating zero, byte-array
// keys as their bytes; integer keys live in `hash`.
struct KeyedCollection::Node {
  std::uint32_t hash;
  std::uint32_t keyLength;
  Node* next;
  std::uintptr_t value;  // integer, object pointer, or stored block (0: empty)

  [[nodiscard]] std::uint8_t* KeyData() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
  [[nodiscard]] const std::uint8_t* KeyData() const noexcept {
    return reinterpret_cast<const std::uint8_t*>(this + 1);
  }
};

// A stored text or byte-array value.
namespace {
struct Block {
  std::uint32_t length;
  [[nodiscard]] std::uint8_t* Data() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
};
}  // namespace

// A key reduced to what the chains compare.
struct KeyedCollection::KeyBytes {
  std::uint32_t hash = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
};

namespace {
// Largest bucket count; Set stops doubling here.
constexpr std::uint32_t kMaxCapacity = 1u << 30;

// Examples: absent or 10 gives 16, 100 gives 64, anything from 2^30 up gives 2^30.
std::uint32_t NormaliseCapacity(std::optional<std::int64_t> requested) noexcept {
  const std::int64_t c = requested.value_or(16);
  if (c < 16) return 16;
  if (c >= (std::int64_t{1} << 31)) return kMaxCapacity;
  return static_cast<std::uint32_t>(std::bit_floor(static_cast<std::uint64_t>(c)));
}
}  // namespace

KeyedCollection::~KeyedCollection() { Clear(); }

KeyedCollection::KeyedCollection(const KeyedCollection& other) { CopyFrom(other); }

KeyedCollection& KeyedCollection::operator=(const KeyedCollection& other) {
  if (this != &other) {
    Clear();
    CopyFrom(other);
  }
  return *this;
}

KeyedCollection::KeyedCollection(KeyedCollection&& other) noexcept { MoveFrom(other); }

KeyedCollection& KeyedCollection::operator=(KeyedCollection&& other) noexcept {
  if (this != &other) {
    Clear();
    MoveFrom(other);
  }
  return *this;
}

void KeyedCollection::CopyFrom(const KeyedCollection& other) {
  keyType_ = other.keyType_;
  valueType_ = other.valueType_;
  loadFactor_ = other.loadFactor_;
  // The object class is copied before any Set, so each object value is duplicated through its copy
  // function rather than shared with the other table.
  objectClass_ = other.objectClass_;
  if (!other.heap_ || !Init(other.keyType_, other.valueType_, other.capacity_, other.loadFactor_)) return;
  // Same capacity and bucket-order insertion rebuild the same chains.
  for (std::uint32_t b = 0; b < other.capacity_; ++b) {
    for (const Node* n = other.buckets_[b]; n; n = n->next) {
      const Key key = other.KeyOf(n);
      const Value value = other.ValueOf(n->value);
      // The owned key and value are turned into views for Set; they stay alive until Set has
      // copied them.
      KeyRef keyRef = std::visit(
          [](const auto& k) -> KeyRef {
            using T = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<T, ByteArray>) {
              return std::span<const std::uint8_t>(k);
            } else {
              return k;
            }
          },
          key);
      ValueRef valueRef = std::visit(
          [](const auto& v) -> ValueRef {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ByteArray>) {
              return std::span<const std::uint8_t>(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
              return std::string_view(v);
            } else {
              return v;
            }
          },
          value);
      (void)Set(keyRef, valueRef);
    }
  }
}

void KeyedCollection::MoveFrom(KeyedCollection& other) noexcept {
  // The source is left as Clear leaves a table, with no heap and shift 32, so its calls are
  // refused until it is initialised again.
  heap_ = std::move(other.heap_);
  buckets_ = std::exchange(other.buckets_, nullptr);
  capacity_ = std::exchange(other.capacity_, 0);
  loadFactor_ = other.loadFactor_;
  count_ = std::exchange(other.count_, 0);
  threshold_ = std::exchange(other.threshold_, 0);
  shift_ = std::exchange(other.shift_, 32);
  keyType_ = other.keyType_;
  valueType_ = other.valueType_;
  cursorBucket_ = std::exchange(other.cursorBucket_, 0);
  cursorNode_ = std::exchange(other.cursorNode_, nullptr);
  objectClass_ = std::move(other.objectClass_);
  other.objectClass_ = {};
}

bool KeyedCollection::Init(std::optional<int> keyType, std::optional<int> valueType,
                           std::optional<std::int64_t> capacity, std::optional<float> loadFactor) {
  Clear();
  if (!heap_.Create()) return false;
  // Unknown types fall back to integers rather than failing; object is accepted for values only.
  const int kt = keyType.value_or(kInteger);
  keyType_ = (kt == kText || kt == kBytes) ? kt : kInteger;
  const int vt = valueType.value_or(kInteger);
  valueType_ = (vt == kText || vt == kBytes || vt == kObject) ? vt : kInteger;
  const std::uint32_t cap = NormaliseCapacity(capacity);
  const float lf = loadFactor.value_or(0.75f);
  loadFactor_ = (lf > 0.0000001f && lf < 1.0f - 0.0000001f) ? lf : 0.75f;
  // Every bucket slot must start null, which the true flag is relied on to give.
  buckets_ = static_cast<Node**>(heap_.Allocate(sizeof(Node*) * cap, true));
  if (!buckets_) {
    heap_.reset();
    return false;
  }
  capacity_ = cap;
  count_ = 0;
  // Example: capacity 16 and load factor 0.75 give threshold 12, so the thirteenth key doubles the
  // table; shift 28 keeps the top 4 bits of the mixed hash, one of 16 buckets.
  threshold_ = static_cast<std::uint32_t>(static_cast<double>(cap) * loadFactor_);
  shift_ = 32 - Log2(cap);
  cursorBucket_ = 0;
  cursorNode_ = nullptr;
  return true;
}

void KeyedCollection::Clear() noexcept {
  if (!heap_) return;
  // Object values must be released while their nodes still exist, before the heap that holds the
  // nodes goes.
  ReleaseObjectValues();
  heap_.reset();  // every node, value and the bucket array go with it
  buckets_ = nullptr;
  capacity_ = 0;
  count_ = 0;
  threshold_ = 0;
  shift_ = 32;
  cursorBucket_ = 0;
  cursorNode_ = nullptr;
}

bool KeyedCollection::Resize(std::int64_t newCapacity) {
  if (!heap_) return false;
  const std::uint32_t cap = NormaliseCapacity(newCapacity);
  if (cap == capacity_) return true;
  // On any allocation failure the old buckets stay in place and the table is unchanged.
  auto* fresh = static_cast<Node**>(heap_.Allocate(sizeof(Node*) * cap, true));
  if (!fresh) return false;
  const std::uint32_t shift = 32 - Log2(cap);
  // Tail of every new chain, so nodes keep their relative order.
  auto* tails = static_cast<Node**>(heap_.Allocate(sizeof(Node*) * cap, true));
  if (!tails) {
    heap_.Free(fresh);
    return false;
  }
  for (std::uint32_t b = 0; b < capacity_; ++b) {
    Node* n = buckets_[b];
    while (n) {
      Node* next = n->next;
      // The bucket is computed with the new shift, as Bucket would after the swap below.
      const std::uint32_t nb = static_cast<std::uint32_t>(n->hash * 0x9E3779B9u) >> shift;
      n->next = nullptr;
      if (tails[nb]) {
        tails[nb]->next = n;
      } else {
        fresh[nb] = n;
      }
      tails[nb] = n;
      n = next;
    }
  }
  heap_.Free(tails);
  heap_.Free(buckets_);
  buckets_ = fresh;
  capacity_ = cap;
  shift_ = shift;
  threshold_ = static_cast<std::uint32_t>(static_cast<double>(cap) * loadFactor_);
  // Bucket order has changed, so any iteration starts again from the first bucket.
  cursorBucket_ = 0;
  cursorNode_ = nullptr;
  return true;
}

bool KeyedCollection::ValidKey(const KeyRef& key) const noexcept {
  switch (keyType_) {
    // Keys must be of exactly the table's key kind; only values accept either text or bytes form.
    case kText: return std::holds_alternative<std::string_view>(key);
    case kBytes: return std::holds_alternative<std::span<const std::uint8_t>>(key);
    default: return std::holds_alternative<std::int32_t>(key);
  }
}

KeyedCollection::KeyBytes KeyedCollection::Describe(const KeyRef& key) noexcept {
  KeyBytes k;
  if (const auto* text = std::get_if<std::string_view>(&key)) {
    k.data = reinterpret_cast<const std::uint8_t*>(text->data());
    k.length = static_cast<std::uint32_t>(text->size());
    k.hash = HashText(*text);
  } else if (const auto* bytes = std::get_if<std::span<const std::uint8_t>>(&key)) {
    k.data = bytes->data();
    k.length = static_cast<std::uint32_t>(bytes->size());
    k.hash = HashBytes(*bytes);
  } else {
    // An integer key is its own hash, cast to 32 bits: -1 becomes 0xFFFFFFFF.
    k.hash = static_cast<std::uint32_t>(std::get<std::int32_t>(key));
  }
  return k;
}

bool KeyedCollection::NodeMatches(const Node* node, const KeyBytes& key) const noexcept {
  if (node->hash != key.hash) return false;
  // For integer keys the hash is the key, so equal hashes mean equal keys.
  if (keyType_ == kInteger) return true;
  return node->keyLength == key.length && bytesEqual_(node->KeyData(), key.data, key.length);
}

KeyedCollection::Node* KeyedCollection::Find(const KeyBytes& key, Node*** link) const noexcept {
  Node** at = &buckets_[Bucket(key.hash)];
  while (*at && !NodeMatches(*at, key)) at = &(*at)->next;
  if (link) *link = at;
  return *at;
}

std::uintptr_t KeyedCollection::StoreValue(const ValueRef& value) {
  switch (valueType_) {
    case kText:
    case kBytes: {
      const std::uint8_t* data;
      std::size_t length;
      if (const auto* text = std::get_if<std::string_view>(&value)) {
        data = reinterpret_cast<const std::uint8_t*>(text->data());
        length = text->size();
      } else {
        const auto& bytes = std::get<std::span<const std::uint8_t>>(value);
        data = bytes.data();
        length = bytes.size();
      }
      // An empty value reads back as an empty string or array through ValueOf, the same as one
      // never set.
      if (length == 0) return 0;  // an empty value is stored as none
      auto* block = static_cast<Block*>(heap_.Allocate(sizeof(Block) + length + 1));
      if (!block) return 0;
      block->length = static_cast<std::uint32_t>(length);
      std::memcpy(block->Data(), data, length);
      // A zero follows the bytes of every block, text or not.
      block->Data()[length] = 0;
      return reinterpret_cast<std::uintptr_t>(block);
    }
    case kObject: {
      void* object = std::get<CollectionObject>(value).pointer;
      // Without a class the caller's own pointer is stored and stays the caller's to keep alive.
      if (object && objectClass_.copy) object = objectClass_.copy(object);
      return reinterpret_cast<std::uintptr_t>(object);
    }
    default:
      // Zero-extended here and truncated back in ValueOf, so -1 round-trips through 0xFFFFFFFF.
      return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(std::get<std::int32_t>(value)));
  }
}

void KeyedCollection::ReleaseValue(std::uintptr_t stored) noexcept {
  if (!stored) return;
  if (valueType_ == kText || valueType_ == kBytes) {
    heap_.Free(reinterpret_cast<void*>(stored));
  } else if (valueType_ == kObject && objectClass_.release) {
    objectClass_.release(reinterpret_cast<void*>(stored));
  }
}

KeyedCollection::Key KeyedCollection::KeyOf(const Node* node) const {
  switch (keyType_) {
    case kText: return std::string(reinterpret_cast<const char*>(node->KeyData()), node->keyLength);
    case kBytes: return ByteArray(node->KeyData(), node->KeyData() + node->keyLength);
    // Integer keys come back from the hash field, which holds the key itself.
    default: return static_cast<std::int32_t>(node->hash);
  }
}

KeyedCollection::Value KeyedCollection::ValueOf(std::uintptr_t stored) const {
  switch (valueType_) {
    case kText:
    case kBytes: {
      auto* block = reinterpret_cast<Block*>(stored);
      const std::uint8_t* data = block ? block->Data() : nullptr;
      const std::size_t length = block ? block->length : 0;
      if (valueType_ == kText) return std::string(reinterpret_cast<const char*>(data), length);
      return ByteArray(data, data + length);
    }
    case kObject: return CollectionObject{reinterpret_cast<void*>(stored)};
    default: return static_cast<std::int32_t>(static_cast<std::uint32_t>(stored));
  }
}

// Empty string, empty array, null object or integer 0, by value type.
KeyedCollection::Value KeyedCollection::EmptyValue() const { return ValueOf(0); }

void KeyedCollection::ReleaseObjectValues() noexcept {
  if (!heap_ || valueType_ != kObject) return;
  for (std::uint32_t b = 0; b < capacity_; ++b) {
    for (Node* n = buckets_[b]; n; n = n->next) {
      ReleaseValue(n->value);
      // Zeroed so a later Remove or Clear does not release the same object twice.
      n->value = 0;
    }
  }
}

int KeyedCollection::Set(KeyRef key, ValueRef value) {
  if (!heap_ || !ValidKey(key)) return 0;
  // Text and byte values take either view form; objects and integers must match exactly.
  const bool valueFits = valueType_ == kText || valueType_ == kBytes
                             ? std::holds_alternative<std::string_view>(value) ||
                                   std::holds_alternative<std::span<const std::uint8_t>>(value)
                         : valueType_ == kObject ? std::holds_alternative<CollectionObject>(value)
                                                 : std::holds_alternative<std::int32_t>(value);
  if (!valueFits) return 0;
  const KeyBytes k = Describe(key);
  Node** link;
  Node* node = Find(k, &link);
  if (node) {
    // The new value is stored before the old is released, so passing the currently stored object
    // as the new value copies it while it still exists.
    const std::uintptr_t stored = StoreValue(value);
    ReleaseValue(node->value);
    node->value = stored;
    return 2;
  }
  // Text and byte keys are stored inline behind the node with one extra zero byte; integer keys
  // need none.
  const std::size_t keyBytes = keyType_ == kInteger ? 0 : std::size_t{k.length} + 1;
  node = static_cast<Node*>(heap_.Allocate(sizeof(Node) + keyBytes));
  if (!node) return 0;
  node->hash = k.hash;
  node->keyLength = k.length;
  node->next = nullptr;
  if (keyBytes) {
    if (k.length) std::memcpy(node->KeyData(), k.data, k.length);
    node->KeyData()[k.length] = 0;
  }
  node->value = StoreValue(value);
  *link = node;  // end of the chain
  // Growth doubles the capacity when the count passes the threshold; a failed Resize still leaves
  // the new entry in place.
  if (++count_ > threshold_ && capacity_ < kMaxCapacity) (void)Resize(std::int64_t{capacity_} * 2);
  return 1;
}

KeyedCollection::Value KeyedCollection::Get(KeyRef key, bool* found) const {
  const Node* node = heap_ && ValidKey(key) ? Find(Describe(key), nullptr) : nullptr;
  if (found) *found = node != nullptr;
  return node ? ValueOf(node->value) : EmptyValue();
}

bool KeyedCollection::ReadObjectValue(KeyRef key, void*& object) const {
  if (!heap_ || valueType_ != kObject || !ValidKey(key)) return false;
  const Node* node = Find(Describe(key), nullptr);
  if (!node) return false;
  void* stored = reinterpret_cast<void*>(node->value);
  object = stored && objectClass_.copy ? objectClass_.copy(stored) : stored;
  return true;
}

bool KeyedCollection::Remove(KeyRef key) {
  if (!heap_ || !ValidKey(key)) return false;
  const KeyBytes k = Describe(key);
  const std::uint32_t bucket = Bucket(k.hash);
  Node** link;
  Node* node = Find(k, &link);
  if (!node) return false;
  // Only the entry last handed out by the cursor needs this; other entries are unlinked without
  // touching it.
  if (node == cursorNode_) {
    // Step the cursor back so the next call hands out the entry after this one.
    if (link == &buckets_[bucket]) {
      // With the removed node at the chain head, Advance rereads this bucket's head, which is now
      // the removed node's successor.
      cursorNode_ = nullptr;
      cursorBucket_ = bucket;
    } else {
      // Otherwise link is the predecessor's next field, so stepping back by its offset recovers
      // the predecessor node.
      cursorNode_ = reinterpret_cast<Node*>(reinterpret_cast<char*>(link) - offsetof(Node, next));
    }
  }
  *link = node->next;
  ReleaseValue(node->value);
  heap_.Free(node);
  --count_;
  return true;
}

bool KeyedCollection::Contains(KeyRef key) const {
  return heap_ && ValidKey(key) && Find(Describe(key), nullptr) != nullptr;
}

std::size_t KeyedCollection::Keys(std::vector<Key>& out) const {
  out.clear();
  if (!heap_) return 0;
  // The order here is bucket by bucket, each chain from its head, the same as the cursor.
  out.reserve(count_);
  for (std::uint32_t b = 0; b < capacity_; ++b) {
    for (const Node* n = buckets_[b]; n; n = n->next) out.push_back(KeyOf(n));
  }
  return out.size();
}

std::size_t KeyedCollection::Values(std::vector<Value>& out) const {
  out.clear();
  if (!heap_) return 0;
  out.reserve(count_);
  for (std::uint32_t b = 0; b < capacity_; ++b) {
    for (const Node* n = buckets_[b]; n; n = n->next) out.push_back(ValueOf(n->value));
  }
  return out.size();
}

void KeyedCollection::ResetCursor() noexcept {
  cursorBucket_ = 0;
  cursorNode_ = nullptr;
}

KeyedCollection::Node* KeyedCollection::Advance() noexcept {
  if (!heap_) return nullptr;
  // cursorBucket_ already points past the bucket of cursorNode_, so after a chain ends the scan
  // goes on from the following bucket.
  Node* n = cursorNode_ ? cursorNode_->next : nullptr;
  while (!n && cursorBucket_ < capacity_) n = buckets_[cursorBucket_++];
  cursorNode_ = n;
  return n;
}

bool KeyedCollection::Next(Key& key, Value& value) {
  const Node* n = Advance();
  if (!n) return false;
  key = KeyOf(n);
  value = ValueOf(n->value);
  return true;
}

bool KeyedCollection::NextKey(Key& key) {
  const Node* n = Advance();
  if (!n) return false;
  key = KeyOf(n);
  return true;
}

bool KeyedCollection::NextValue(Value& value) {
  const Node* n = Advance();
  if (!n) return false;
  value = ValueOf(n->value);
  return true;
}

bool KeyedCollection::SetObjectClass(ObjectClass objectClass) {
  // Both functions must be present; the move then replaces any class in use, while values already
  // stored stay as they were made.
  if (!objectClass.complete()) return false;
  objectClass_ = std::move(objectClass);
  return true;
}

}  // namespace tandrel

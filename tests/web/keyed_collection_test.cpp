#include "web/keyed_collection.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "web/dedupe.h"

namespace tandrel {
namespace {

using KC = KeyedCollection;

// prefix + number, built in two steps (GCC 12 warns falsely on "literal" + std::string).
std::string Tag(const char* prefix, long long n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

std::uint32_t BucketOf(std::uint32_t hash, std::uint32_t capacity) {
  return static_cast<std::uint32_t>(hash * 0x9E3779B9u) >> (32 - KC::Log2(capacity));
}

std::vector<std::string> TextKeys(const KC& table) {
  std::vector<KC::Key> keys;
  table.Keys(keys);
  std::vector<std::string> out;
  for (const auto& k : keys) out.push_back(std::get<std::string>(k));
  return out;
}

// The order the table must show: bucket index, then insertion order.
std::vector<std::string> ExpectedOrder(const std::vector<std::string>& inserted, std::uint32_t capacity) {
  std::vector<std::size_t> index(inserted.size());
  std::iota(index.begin(), index.end(), 0);
  std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
    return BucketOf(KC::HashText(inserted[a]), capacity) < BucketOf(KC::HashText(inserted[b]), capacity);
  });
  std::vector<std::string> out;
  for (auto i : index) out.push_back(inserted[i]);
  return out;
}

TEST(KeyedCollectionInit, CapacityIsNormalised) {
  const struct {
    std::optional<std::int64_t> requested;
    std::uint32_t capacity;
  } cases[] = {{std::nullopt, 16}, {0, 16}, {5, 16}, {-3, 16}, {16, 16}, {17, 16},
               {100, 64},          {1024, 1024}, {1025, 1024}, {65535, 32768}};
  for (const auto& c : cases) {
    KC table;
    ASSERT_TRUE(table.Init(KC::kText, {}, c.requested));
    EXPECT_EQ(table.Capacity(), c.capacity) << c.requested.value_or(-999);
  }
}

TEST(KeyedCollectionInit, TypesOutsideTheKnownOnesBecomeInteger) {
  const struct {
    std::optional<int> key, value;
    int keyType, valueType;
  } cases[] = {{std::nullopt, std::nullopt, 3, 3}, {10, 11, 10, 11}, {11, 99, 11, 99},
               {99, 10, 3, 10},                    {0, 7, 3, 3},     {3, 3, 3, 3}};
  for (const auto& c : cases) {
    KC table;
    ASSERT_TRUE(table.Init(c.key, c.value));
    EXPECT_EQ(table.KeyType(), c.keyType);
    EXPECT_EQ(table.ValueType(), c.valueType);
  }
}

TEST(KeyedCollectionInit, LoadFactorOutsideTheOpenUnitRangeMeansThreeQuarters) {
  const struct {
    std::optional<float> given;
    float used;
  } cases[] = {{std::nullopt, 0.75f}, {0.0f, 0.75f}, {1.5f, 0.75f}, {1.0f, 0.75f}, {-0.5f, 0.75f}, {0.5f, 0.5f}};
  for (const auto& c : cases) {
    KC table;
    ASSERT_TRUE(table.Init(KC::kInteger, {}, {}, c.given));
    EXPECT_FLOAT_EQ(table.LoadFactor(), c.used);
  }
}

TEST(KeyedCollectionGrowth, DoublesWhenTheCountPassesTheThreshold) {
  const struct {
    std::optional<float> loadFactor;
    std::uint32_t lastKeyBeforeGrowth;
  } cases[] = {{0.5f, 8}, {std::nullopt, 12}};
  for (const auto& c : cases) {
    KC table;
    ASSERT_TRUE(table.Init(KC::kInteger, KC::kInteger, 16, c.loadFactor));
    for (std::int32_t k = 1; k <= static_cast<std::int32_t>(c.lastKeyBeforeGrowth); ++k) ASSERT_EQ(table.Set(k, k), 1);
    EXPECT_EQ(table.Capacity(), 16u);
    ASSERT_EQ(table.Set(1000, 0), 1);
    EXPECT_EQ(table.Capacity(), 32u);
    EXPECT_EQ(table.Count(), c.lastKeyBeforeGrowth + 1);
  }
}

TEST(KeyedCollectionGrowth, ManyKeysStayReachableAndOrdered) {
  KC table;
  ASSERT_TRUE(table.Init(KC::kText, KC::kInteger));
  std::vector<std::string> inserted;
  for (int i = 0; i < 20000; ++i) {
    inserted.push_back(Tag("key", i * 7919));
    ASSERT_EQ(table.Set(inserted.back(), i), 1);
  }
  EXPECT_EQ(table.Count(), 20000u);
  EXPECT_EQ(table.Capacity(), 32768u);
  for (int i = 0; i < 20000; i += 97) {
    bool found = false;
    EXPECT_EQ(std::get<std::int32_t>(table.Get(inserted[i], &found)), i);
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(TextKeys(table), ExpectedOrder(inserted, table.Capacity()));
}

TEST(KeyedCollectionSet, SameKeyTwiceReplacesTheValue) {
  KC table;
  ASSERT_TRUE(table.Init(KC::kText, KC::kText));
  EXPECT_EQ(table.Set("k", "one"), 1);
  EXPECT_EQ(table.Set("k", "two"), 2);
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(std::get<std::string>(table.Get("k")), "two");
}

TEST(KeyedCollectionSet, KeysDifferingInCaseOrOnlyInBytesWithEqualHashAreDistinct) {
  KC table;
  ASSERT_TRUE(table.Init(KC::kText, KC::kInteger));
  ASSERT_EQ(KC::HashText("Aa"), KC::HashText("BB"));
  EXPECT_EQ(table.Set("Aa", 1), 1);
  EXPECT_EQ(table.Set("BB", 2), 1);
  EXPECT_EQ(table.Set("aa", 3), 1);
  EXPECT_EQ(table.Count(), 3u);
  EXPECT_EQ(std::get<std::int32_t>(table.Get("Aa")), 1);
  EXPECT_EQ(std::get<std::int32_t>(table.Get("BB")), 2);
  EXPECT_EQ(std::get<std::int32_t>(table.Get("aa")), 3);
  EXPECT_TRUE(table.Remove("Aa"));
  EXPECT_FALSE(table.Contains("Aa"));
  EXPECT_TRUE(table.Contains("BB"));
}

TEST(KeyedCollectionGet, AbsentKeyGivesZeroAndNotFound) {
  KC ints;
  ASSERT_TRUE(ints.Init(KC::kText, KC::kInteger));
  ints.Set("present", 5);
  bool found = true;
  EXPECT_EQ(std::get<std::int32_t>(ints.Get("absent", &found)), 0);
  EXPECT_FALSE(found);

  KC texts;
  ASSERT_TRUE(texts.Init(KC::kInteger, KC::kText));
  found = true;
  EXPECT_EQ(std::get<std::string>(texts.Get(7, &found)), "");
  EXPECT_FALSE(found);
}

TEST(KeyedCollectionSet, KeysOrValuesOfAnotherKindAreRefused) {
  KC table;
  ASSERT_TRUE(table.Init(KC::kText, KC::kInteger));
  EXPECT_EQ(table.Set(5, 1), 0);
  EXPECT_EQ(table.Set("k", "text"), 0);
  EXPECT_FALSE(table.Contains(5));
  EXPECT_EQ(table.Count(), 0u);
}

TEST(KeyedCollectionLifecycle, WithoutAHeapEveryOperationIsInert) {
  KC table;
  auto expectInert = [&] {
    KC::Key key;
    KC::Value value;
    bool found = true;
    EXPECT_EQ(table.Set("k", 1), 0);
    (void)table.Get("k", &found);
    EXPECT_FALSE(found);
    EXPECT_FALSE(table.Remove("k"));
    EXPECT_FALSE(table.Contains("k"));
    EXPECT_FALSE(table.Next(key, value));
    EXPECT_FALSE(table.NextKey(key));
    EXPECT_FALSE(table.NextValue(value));
    EXPECT_EQ(table.Count(), 0u);
    std::vector<KC::Key> keys{KC::Key{1}};
    EXPECT_EQ(table.Keys(keys), 0u);
    EXPECT_TRUE(keys.empty());
    table.Clear();  // does nothing
  };
  expectInert();
  ASSERT_TRUE(table.Init(KC::kText));
  EXPECT_EQ(table.Set("k", 1), 1);
  table.Clear();
  expectInert();
  ASSERT_TRUE(table.Init(KC::kText));
  EXPECT_FALSE(table.Contains("k"));  // a new Init starts empty
  EXPECT_EQ(table.Set("k", 2), 1);
}

// Every key type with every plain value type: set, read back, replace, remove.
TEST(KeyedCollectionTypes, EveryKeyAndValueTypeRoundTrips) {
  auto keyOf = [](int keyType, int i) -> KC::Key {
    if (keyType == KC::kText) return Tag("t\xc4\xe3", i);
    if (keyType == KC::kBytes) return ByteArray{0, static_cast<std::uint8_t>(i), 0xFF, static_cast<std::uint8_t>(i >> 8)};
    return static_cast<std::int32_t>(i * -977);
  };
  auto valueOf = [](int valueType, int i) -> KC::Value {
    if (valueType == KC::kText) return std::string(static_cast<std::size_t>(i % 40 + 1), static_cast<char>('a' + i % 26));
    if (valueType == KC::kBytes) return ByteArray(static_cast<std::size_t>(i % 70 + 1), static_cast<std::uint8_t>(i));
    return static_cast<std::int32_t>(i * 31 - 500);
  };
  auto ref = [](const KC::Value& v) -> KC::ValueRef {
    if (auto* s = std::get_if<std::string>(&v)) return std::string_view(*s);
    if (auto* b = std::get_if<ByteArray>(&v)) return std::span<const std::uint8_t>(*b);
    return std::get<std::int32_t>(v);
  };
  auto keyRef = [](const KC::Key& k) -> KC::KeyRef {
    if (auto* s = std::get_if<std::string>(&k)) return std::string_view(*s);
    if (auto* b = std::get_if<ByteArray>(&k)) return std::span<const std::uint8_t>(*b);
    return std::get<std::int32_t>(k);
  };
  for (int keyType : {KC::kInteger, KC::kText, KC::kBytes}) {
    for (int valueType : {KC::kInteger, KC::kText, KC::kBytes}) {
      SCOPED_TRACE(testing::Message() << "key type " << keyType << ", value type " << valueType);
      KC table;
      ASSERT_TRUE(table.Init(keyType, valueType));
      constexpr int n = 300;
      for (int i = 0; i < n; ++i) ASSERT_EQ(table.Set(keyRef(keyOf(keyType, i)), ref(valueOf(valueType, i))), 1);
      for (int i = 0; i < n; i += 3) ASSERT_EQ(table.Set(keyRef(keyOf(keyType, i)), ref(valueOf(valueType, i + 1))), 2);
      for (int i = 1; i < n; i += 3) ASSERT_TRUE(table.Remove(keyRef(keyOf(keyType, i))));
      EXPECT_EQ(table.Count(), static_cast<std::uint32_t>(n - n / 3));
      for (int i = 0; i < n; ++i) {
        bool found = false;
        const KC::Value v = table.Get(keyRef(keyOf(keyType, i)), &found);
        EXPECT_EQ(found, i % 3 != 1);
        if (i % 3 != 1) {
          EXPECT_EQ(v, valueOf(valueType, i % 3 == 0 ? i + 1 : i));
        }
      }
      std::vector<KC::Key> keys;
      std::vector<KC::Value> values;
      EXPECT_EQ(table.Keys(keys), table.Count());
      EXPECT_EQ(table.Values(values), table.Count());
      for (std::size_t j = 0; j < keys.size(); ++j) EXPECT_EQ(table.Get(keyRef(keys[j])), values[j]);
    }
  }
}

TEST(KeyedCollectionTypes, EmptyTextOrByteValueIsStoredAsNone) {
  KC table;
  ASSERT_TRUE(table.Init(KC::kInteger, KC::kBytes));
  EXPECT_EQ(table.Set(1, std::span<const std::uint8_t>()), 1);
  bool found = false;
  EXPECT_EQ(std::get<ByteArray>(table.Get(1, &found)), ByteArray{});
  EXPECT_TRUE(found);
  const ByteArray withZeros{0, 0, 7, 0};
  EXPECT_EQ(table.Set(1, std::span<const std::uint8_t>(withZeros)), 2);
  EXPECT_EQ(std::get<ByteArray>(table.Get(1)), withZeros);
}

TEST(KeyedCollectionHash, TextBytesAndIntegers) {
  EXPECT_EQ(KC::HashText(""), 0u);
  EXPECT_EQ(KC::HashText("a"), 97u);
  EXPECT_EQ(KC::HashText("ab"), 97u * 31 + 98);
  EXPECT_EQ(KC::HashText("\xff"), 255u);  // bytes count as unsigned
  // Every length around the four-byte steps, high bytes included, wrapping in 32 bits.
  std::string text;
  for (int n = 0; n < 70; ++n) {
    std::uint32_t h = 0;
    for (char c : text) h = h * 31 + static_cast<unsigned char>(c);
    EXPECT_EQ(KC::HashText(text), h) << n;
    text += static_cast<char>(n * 37 + 200);
  }
  const ByteArray bytes{0xC4, 0xE3, 0x00, 0x41};
  EXPECT_EQ(KC::HashBytes(bytes), KC::HashText(std::string_view("\xC4\xE3\0A", 4)));
}

TEST(KeyedCollectionHash, Log2OfPowersOfTwoOnly) {
  const struct {
    std::uint64_t in;
    std::uint32_t out;
  } cases[] = {{1, 0}, {2, 1}, {16, 4}, {1024, 10}, {1u << 30, 30}, {0, 0}, {3, 0}, {100, 0}};
  for (const auto& c : cases) EXPECT_EQ(KC::Log2(c.in), c.out) << c.in;
}

TEST(KeyedCollectionOrder, IntegerKeysFollowTheirFibonacciBuckets) {
  KC table;
  ASSERT_TRUE(table.Init(KC::kInteger, KC::kInteger, 64));
  const std::vector<std::int32_t> inserted{-1, 0, 1, 2, 63, 64, 1000, -1000, 0x7FFFFFFF, 12345};
  for (auto k : inserted) table.Set(k, k);
  std::vector<std::int32_t> expected = inserted;
  std::stable_sort(expected.begin(), expected.end(), [](std::int32_t a, std::int32_t b) {
    return BucketOf(static_cast<std::uint32_t>(a), 64) < BucketOf(static_cast<std::uint32_t>(b), 64);
  });
  std::vector<std::int32_t> actual;
  KC::Key key;
  KC::Value value;
  while (table.Next(key, value)) {
    actual.push_back(std::get<std::int32_t>(key));
    EXPECT_EQ(value, KC::Value(std::get<std::int32_t>(key)));
  }
  EXPECT_EQ(actual, expected);
}

TEST(KeyedCollectionOrder, CursorWalksBucketOrderAndSurvivesRemovingTheCurrentEntry) {
  KC table;
  ASSERT_TRUE(table.Init(KC::kText, KC::kText, 16));
  std::vector<std::string> inserted;
  for (int i = 0; i < 12; ++i) {  // 12 keys in 16 buckets: some chains are longer than one
    inserted.push_back(Tag("w", i));
    table.Set(inserted.back(), Tag("v", i));
  }
  const auto expected = ExpectedOrder(inserted, 16);
  ASSERT_EQ(TextKeys(table), expected);

  std::vector<std::string> viaNextKey;
  KC::Key key;
  while (table.NextKey(key)) viaNextKey.push_back(std::get<std::string>(key));
  EXPECT_EQ(viaNextKey, expected);
  EXPECT_FALSE(table.NextKey(key));  // stays at the end

  table.ResetCursor();
  std::vector<std::string> viaNextValue;
  KC::Value value;
  while (table.NextValue(value)) viaNextValue.push_back(std::get<std::string>(value));
  ASSERT_EQ(viaNextValue.size(), expected.size());
  EXPECT_EQ(viaNextValue.front().substr(1), expected.front().substr(1));

  // Removing every entry as it is handed out still visits each one once.
  table.ResetCursor();
  std::vector<std::string> visited;
  while (table.NextKey(key)) {
    visited.push_back(std::get<std::string>(key));
    ASSERT_TRUE(table.Remove(std::get<std::string>(key)));
  }
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(table.Count(), 0u);
}

TEST(KeyedCollectionObjects, ValuesAreCopiedAndReleasedThroughTheClass) {
  struct Thing {
    int id;
  };
  int copies = 0, releases = 0;
  ObjectClass cls{[&](void* p) -> void* {
                    ++copies;
                    return new Thing(*static_cast<Thing*>(p));
                  },
                  [&](void* p) {
                    ++releases;
                    delete static_cast<Thing*>(p);
                  }};
  Thing a{1}, b{2};
  {
    KC table;
    ASSERT_TRUE(table.Init(KC::kText, KC::kObject));
    EXPECT_TRUE(table.SetObjectClass(cls));
    EXPECT_FALSE(table.SetObjectClass({}));  // an empty class is ignored
    EXPECT_EQ(table.Set("a", CollectionObject{&a}), 1);
    EXPECT_EQ(table.Set("b", CollectionObject{&a}), 1);
    EXPECT_EQ(copies, 2);
    auto stored = std::get<CollectionObject>(table.Get("a")).pointer;
    EXPECT_NE(stored, &a);  // the table's own copy
    EXPECT_EQ(static_cast<Thing*>(stored)->id, 1);

    EXPECT_EQ(table.Set("a", CollectionObject{&b}), 2);
    EXPECT_EQ(releases, 1);
    void* read = nullptr;
    ASSERT_TRUE(table.ReadObjectValue("a", read));
    EXPECT_EQ(static_cast<Thing*>(read)->id, 2);
    cls.release(read);  // the caller's copy
    EXPECT_EQ(releases, 2);

    KC copy(table);  // owns copies of its own
    EXPECT_EQ(copies, 6);
    EXPECT_TRUE(table.Remove("b"));
    EXPECT_EQ(releases, 3);
    table.Clear();
    EXPECT_EQ(releases, 4);
    EXPECT_EQ(static_cast<Thing*>(std::get<CollectionObject>(copy.Get("b")).pointer)->id, 1);
  }
  EXPECT_EQ(releases, copies);
}

TEST(KeyedCollectionObjects, HalfFilledClassesAreRefusedSoNoValueDanglesOrLeaks) {
  struct Thing {
    int id;
  };
  struct Case {
    const char* note;
    bool copies;
    bool releases;
  };
  for (const Case c : {Case{"release only", false, true}, Case{"copy only", true, false}}) {
    SCOPED_TRACE(c.note);
    int copies = 0, releases = 0;
    ObjectClass cls;
    if (c.copies) {
      cls.copy = [&](void* p) -> void* {
        ++copies;
        return new Thing(*static_cast<Thing*>(p));
      };
    }
    if (c.releases) {
      cls.release = [&](void* p) {
        ++releases;
        delete static_cast<Thing*>(p);
      };
    }
    auto* thing = new Thing{7};  // the caller's; freed here, never by the table
    KC table;
    ASSERT_TRUE(table.Init(KC::kText, KC::kObject));
    EXPECT_FALSE(table.SetObjectClass(cls));
    EXPECT_EQ(table.Set("k", CollectionObject{thing}), 1);
    EXPECT_EQ(table.Set("k", CollectionObject{thing}), 2);  // the same object again
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(std::get<CollectionObject>(table.Get("k")).pointer, thing);
    table.Clear();
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(thing->id, 7);
    delete thing;
  }
}

TEST(KeyedCollectionCopy, CopyIsIndependentAndKeepsTheOrder) {
  KC original;
  ASSERT_TRUE(original.Init(KC::kText, KC::kText, 32));
  for (int i = 0; i < 40; ++i) original.Set(Tag("k", i), Tag("v", i));
  KC copy(original);
  EXPECT_EQ(TextKeys(copy), TextKeys(original));
  EXPECT_EQ(copy.Capacity(), original.Capacity());
  copy.Set("k1", "changed");
  copy.Remove("k2");
  EXPECT_EQ(std::get<std::string>(original.Get("k1")), "v1");
  EXPECT_TRUE(original.Contains("k2"));
  original.Clear();
  EXPECT_EQ(std::get<std::string>(copy.Get("k3")), "v3");

  KC moved(std::move(copy));
  EXPECT_EQ(moved.Count(), 39u);
  EXPECT_EQ(copy.Count(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from table is empty
  EXPECT_FALSE(copy.Contains("k3"));
}

TEST(KeyedCollectionText, CompareText) {
  EXPECT_EQ(KC::CompareText("abc", "abc"), 0);
  EXPECT_EQ(KC::CompareText("", ""), 0);
  EXPECT_LT(KC::CompareText("abc", "abd"), 0);
  EXPECT_GT(KC::CompareText("abcd", "abc"), 0);
  EXPECT_NE(KC::CompareText("ABC", "abc"), 0);
}

// --- the text-length and byte-equality routines on every path --------------

}  // namespace

std::string PathName(KeyedCollection::VectorPath path);
void PrintTo(KeyedCollection::VectorPath path, std::ostream* os) { *os << PathName(path); }

std::string PathName(KeyedCollection::VectorPath path) {
  using KC = KeyedCollection;
  switch (path) {
    case KC::VectorPath::kAvx2: return "Avx2";
    case KC::VectorPath::kSse2: return "Sse2";
    case KC::VectorPath::kFourBytes: break;
  }
  return "FourBytes";
}

namespace {

class VectorRoutines : public ::testing::TestWithParam<KC::VectorPath> {
 protected:
  void SetUp() override {
    if (!KC::PathSupported(GetParam())) GTEST_SKIP() << "the processor or OS lacks this path";
  }
};

// Two pages, the second unreadable: data placed to end at the boundary
// faults if a routine reads past it.
class GuardedPage {
 public:
  GuardedPage() {
    base_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    if (base_) VirtualProtect(base_ + kPage, kPage, PAGE_NOACCESS, &old);
  }
  ~GuardedPage() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;
  // Where `size` bytes must start to end just before the unreadable page.
  [[nodiscard]] char* EndingAtBoundary(std::size_t size) const { return base_ + kPage - size; }
  [[nodiscard]] bool valid() const { return base_ != nullptr; }

 private:
  static constexpr std::size_t kPage = 4096;
  char* base_ = nullptr;
};

TEST_P(VectorRoutines, TextLengthAtEveryAlignment) {
  alignas(64) char buffer[256];
  for (std::size_t offset = 0; offset < 40; ++offset) {
    for (std::size_t length = 0; length <= 70; ++length) {
      std::memset(buffer, 'x', sizeof buffer);
      buffer[offset + length] = 0;
      ASSERT_EQ(KC::TextLengthWith(GetParam(), buffer + offset), length) << "offset " << offset;
    }
  }
  EXPECT_EQ(KC::TextLengthWith(GetParam(), "\xc4\xe3\xba\xc3"), 4u);  // high bytes are not zero
}

TEST_P(VectorRoutines, TextEndingJustBeforeAnUnreadablePage) {
  GuardedPage page;
  ASSERT_TRUE(page.valid());
  for (std::size_t length = 0; length <= 100; ++length) {
    char* text = page.EndingAtBoundary(length + 1);
    std::memset(text, 'y', length);
    text[length] = 0;
    ASSERT_EQ(KC::TextLengthWith(GetParam(), text), length);
  }
}

TEST_P(VectorRoutines, BytesEqualFindsADifferenceAtEveryPosition) {
  for (std::size_t n : {0u, 1u, 3u, 4u, 5u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 100u}) {
    std::vector<std::uint8_t> a(n), b(n);
    for (std::size_t i = 0; i < n; ++i) a[i] = b[i] = static_cast<std::uint8_t>(i * 37 + 1);
    ASSERT_TRUE(KC::BytesEqualWith(GetParam(), a.data(), b.data(), n)) << n;
    for (std::size_t i = 0; i < n; ++i) {
      b[i] ^= 0x80;
      ASSERT_FALSE(KC::BytesEqualWith(GetParam(), a.data(), b.data(), n)) << n << " at " << i;
      b[i] ^= 0x80;
    }
  }
}

TEST_P(VectorRoutines, BytesEqualOnArraysEndingAtAnUnreadablePage) {
  GuardedPage pageA, pageB;
  ASSERT_TRUE(pageA.valid() && pageB.valid());
  for (std::size_t n = 0; n <= 70; ++n) {
    char* a = pageA.EndingAtBoundary(n);
    char* b = pageB.EndingAtBoundary(n);
    std::memset(a, 'q', n);
    std::memset(b, 'q', n);
    ASSERT_TRUE(KC::BytesEqualWith(GetParam(), a, b, n));
    if (n) {
      b[n - 1] = 'r';
      ASSERT_FALSE(KC::BytesEqualWith(GetParam(), a, b, n));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, VectorRoutines,
                         ::testing::Values(KC::VectorPath::kFourBytes, KC::VectorPath::kSse2, KC::VectorPath::kAvx2),
                         [](const auto& info) { return PathName(info.param); });

TEST(VectorRoutinesChoice, TheWidestSupportedPathIsUsed) {
  const auto path = KC::ActiveVectorPath();
  EXPECT_TRUE(KC::PathSupported(path));
  if (KC::PathSupported(KC::VectorPath::kAvx2)) {
    EXPECT_EQ(path, KC::VectorPath::kAvx2);
  }
  EXPECT_EQ(KC::TextLength("four"), 4u);
  const ByteArray x{1, 2, 3}, y{1, 2, 3}, z{1, 2};
  EXPECT_TRUE(KC::BytesEqual(x, y));
  EXPECT_FALSE(KC::BytesEqual(x, z));
}

// --- splitting, joining and de-duplication ---------------------------------

TEST(SplitBySeparator, Table) {
  const struct {
    std::string text, separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", ";", {}},
      {";", ";", {""}},
      {"a;b", "", {"a;b"}},
      {"a;b;c", ";", {"a", "b", "c"}},
      {"a;;b", ";", {"a", "", "b"}},
      {"a;b;", ";", {"a", "b"}},
      {";a", ";", {"", "a"}},
      {"a; b; c", "; ", {"a", "b", "c"}},
      {"a;b; c", "; ", {"a;b", "c"}},
      {"\xc4\xe3\x3b\xba\xc3", ";", {"\xc4\xe3", "\xba\xc3"}},  // byte-wise
  };
  for (const auto& c : cases) {
    std::vector<std::string> out{"stale"};
    SplitBySeparator(c.text, c.separator, out);
    EXPECT_EQ(out, c.pieces) << "'" << c.text << "' on '" << c.separator << "'";
  }
}

TEST(JoinItems, EmptyItemsAddNothingAndAnEmptyLastItemLeavesTheSeparatorBeforeIt) {
  const struct {
    std::vector<std::string> items;
    std::string joined;
  } cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "b", "c"}, "a; b; c"},
      {{"a", "", "c"}, "a; c"},
      {{"", "b"}, "b"},
      {{"a", "b", ""}, "a; b; "},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinItems(c.items, "; "), c.joined);
}

TEST(DedupeItems, KeepsTheFirstOfEqualItemsInOrder) {
  const struct {
    std::string text, separator, result;
  } cases[] = {
      {"a=1; b=2; a=1", "; ", "a=1; b=2"},
      {"b; a; b; a; c", "; ", "b; a; c"},
      {"A; a", "; ", "A; a"},  // case-sensitive
      {"x,,x,y,", ",", "x,y"},
      {"", "; ", ""},
      {"\xc4\xe3\xba\xc3\xc4\xe3" "a" "\xba\xc3" "a", "", "\xc4\xe3\xba\xc3" "a"},  // GBK characters
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(DedupeItems(text, c.separator), c.result) << c.text;
    EXPECT_EQ(text, c.result);
  }
}

}  // namespace
}  // namespace tandrel

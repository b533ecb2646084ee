// KeyedCollection against std::unordered_map<std::string, int>, measured side
// by side in one run:
//   Set of N new text keys into a fresh table / emplace into a fresh map;
//   Get of N present text keys / find in the map;
// for N = 10^3, 10^5 and 10^6; and DedupeItems of 10^5 "; "-separated items
// (half of them repeats) / a split + unordered_set<string_view> + join.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "web/dedupe.h"
#include "web/keyed_collection.h"

namespace {

using tandrel::KeyedCollection;

// Each timed body adds its result to this volatile sink, so the compiler cannot drop the measured
// work as unused.
volatile std::size_t g_sink = 0;

// Best time of `fn` in seconds over a few rounds; each round lasts at least ~30 ms.
template <class Fn>
double BestSeconds(Fn&& fn) {
  using Clock = std::chrono::steady_clock;
  // Calibration doubles the batch until one batch takes more than 30 ms. At 1 ms a call, batches
  // of 1, 2, 4, 8, 16 and 32 run, and 32 is kept.
  long iterations = 1;
  for (;;) {
    const auto start = Clock::now();
    for (long i = 0; i < iterations; ++i) fn();
    if (Clock::now() - start > std::chrono::milliseconds(30)) break;
    iterations *= 2;
  }
  // Five rounds reuse the calibrated count. Only the smallest per-call time is kept, so a round
  // slowed by other load does not count.
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    for (long i = 0; i < iterations; ++i) fn();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    best = std::min(best, elapsed.count() / static_cast<double>(iterations));
  }
  return best;
}

// Keys shaped like search words: a common prefix and a varying tail.
std::vector<std::string> MakeKeys(std::size_t n) {
  std::vector<std::string> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string k = "\xc8\xe7\xba\xce" "keyword-";
    // The arithmetic is in std::size_t. For i = 1 the tail is 2654435761 mod 1000000007 =
    // 654435747.
    k += std::to_string(i * 2654435761u % 1000000007u);
    keys.push_back(std::move(k));
  }
  return keys;
}

// Keeps the first occurrence of each non-empty piece in its order. For "a; b; a" the third piece
// fails to insert, so the result is "a; b". The set holds views into text, so text must outlive
// it.
std::string DedupeBaseline(std::string_view text, std::string_view separator) {
  std::unordered_set<std::string_view> seen;
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t at = text.find(separator, start);
    // With no separator left, the last piece runs to the end. start then passes text.size() and
    // the loop ends.
    if (at == std::string_view::npos) at = text.size();
    const std::string_view piece = text.substr(start, at - start);
    if (!piece.empty() && seen.insert(piece).second) {
      if (!out.empty()) out += separator;
      out += piece;
    }
    start = at + separator.size();
  }
  return out;
}

}  // namespace

int main() {
  for (const std::size_t n : {std::size_t{1000}, std::size_t{100000}, std::size_t{1000000}}) {
    const std::vector<std::string> keys = MakeKeys(n);

    // A fresh table is built in every call, so growth from empty is part of the Set time.
    const double setOurs = BestSeconds([&] {
      KeyedCollection table;
      table.Init(KeyedCollection::kText, KeyedCollection::kInteger);
      for (std::size_t i = 0; i < n; ++i) table.Set(keys[i], static_cast<std::int32_t>(i));
      g_sink = g_sink + table.Count();
    });
    const double setMap = BestSeconds([&] {
      std::unordered_map<std::string, int> map;
      for (std::size_t i = 0; i < n; ++i) map[keys[i]] = static_cast<int>(i);
      g_sink = g_sink + map.size();
    });

    // The tables for Get are filled once, outside the timed region. Only lookups are measured.
    KeyedCollection table;
    table.Init(KeyedCollection::kText, KeyedCollection::kInteger);
    std::unordered_map<std::string, int> map;
    for (std::size_t i = 0; i < n; ++i) {
      table.Set(keys[i], static_cast<std::int32_t>(i));
      map[keys[i]] = static_cast<int>(i);
    }
    const double getOurs = BestSeconds([&] {
      std::size_t sum = 0;
      for (const auto& k : keys) sum += static_cast<std::size_t>(std::get<std::int32_t>(table.Get(k)));
      g_sink = g_sink + sum;
    });
    const double getMap = BestSeconds([&] {
      std::size_t sum = 0;
      for (const auto& k : keys) sum += static_cast<std::size_t>(map.find(k)->second);
      g_sink = g_sink + sum;
    });

    // Per-key nanoseconds divide each per-call time by n.
    std::printf("# %zu keys: Set %.1f ns/key (map %.1f), Get %.1f ns/key (map %.1f)\n", n, setOurs * 1e9 / n,
                setMap * 1e9 / n, getOurs * 1e9 / n, getMap * 1e9 / n);
    // A ratio below 1 means KeyedCollection was faster than the map.
    std::printf("KeyedCollectionSet_%zu ratio %.2f\n", n, setOurs / setMap);
    std::printf("KeyedCollectionGet_%zu ratio %.2f\n", n, getOurs / getMap);
  }

  // Item i repeats item i - 50000, so the 100000 items hold 50000 distinct ones.
  std::string items;
  for (int i = 0; i < 100000; ++i) {
    if (i) items += "; ";
    items += "cookie";
    items += std::to_string(i % 50000);
    items += "=value";
  }
  const double dedupeOurs = BestSeconds([&] {
    // Each call works on a fresh copy, so the copy is timed too. The baseline reads items in
    // place.
    std::string text = items;
    g_sink = g_sink + tandrel::DedupeItems(text, "; ").size();
  });
  const double dedupeBaseline = BestSeconds([&] { g_sink = g_sink + DedupeBaseline(items, "; ").size(); });
  std::printf("# DedupeItems of 100000 items: %.2f ms (baseline %.2f ms)\n", dedupeOurs * 1e3, dedupeBaseline * 1e3);
  std::printf("DedupeItems_100000 ratio %.2f\n", dedupeOurs / dedupeBaseline);
  return 0;
}

// Fetching ahead: results in the order queued whatever order they arrive in,
// never more than the width out at once, and abandoning cancels everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/page_prefetch.h"
#include "tests/app/harvest_test_support.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using Prefetch = PagePrefetch<std::string>;

using testing::Eventually;

// Counts fetches out at once and fetchers alive, and records which thread
// made and which used each fetcher.
struct FetchLedger {
  std::atomic<int> inFlight{0};
  std::atomic<int> mostInFlight{0};
  std::atomic<int> fetchersAlive{0};
  std::atomic<int> cancelledFetches{0};
  std::atomic<bool> fetcherUsedElsewhere{false};
  std::mutex mutex;
  std::multiset<std::string> fetched;
};

// A fetcher that answers "<url>!" after the delay `delayOf(url)` gives, or
// "cancelled" as soon as the cancel token is raised.
template <class Delay>
Prefetch::FetcherFactory LedgerFactory(FetchLedger& ledger, Delay delayOf) {
  return [&ledger, delayOf] {
    struct Alive {
      explicit Alive(FetchLedger& l) : ledger(l) { ++ledger.fetchersAlive; }
      ~Alive() { --ledger.fetchersAlive; }
      FetchLedger& ledger;
    };
    auto alive = std::make_shared<Alive>(ledger);
    const auto maker = std::this_thread::get_id();
    return [&ledger, delayOf, alive, maker](const std::string& url, const CancellationToken& cancel,
                                            const Prefetch::Report&) -> std::string {
      if (std::this_thread::get_id() != maker) ledger.fetcherUsedElsewhere = true;
      const int now = ++ledger.inFlight;
      int most = ledger.mostInFlight.load();
      while (now > most && !ledger.mostInFlight.compare_exchange_weak(most, now)) {
      }
      {
        std::lock_guard lock(ledger.mutex);
        ledger.fetched.insert(url);
      }
      const auto until = std::chrono::steady_clock::now() + delayOf(url);
      while (std::chrono::steady_clock::now() < until && !cancel.IsCancelled()) std::this_thread::sleep_for(1ms);
      --ledger.inFlight;
      if (cancel.IsCancelled()) {
        ++ledger.cancelledFetches;
        return "cancelled";
      }
      return url + "!";
    };
  };
}

// Feeds `urls` through the prefetch as a crawl would: queue while there is
// room, take the oldest, repeat.
std::vector<std::string> Crawl(Prefetch& prefetch, const std::vector<std::string>& urls) {
  std::vector<std::string> taken;
  std::size_t next = 0;
  while (taken.size() < urls.size()) {
    while (next < urls.size() && prefetch.Room() > 0) EXPECT_TRUE(prefetch.Queue(urls[next++]));
    const std::optional<std::string> result = prefetch.Take();
    if (!result) break;
    taken.push_back(*result);
  }
  return taken;
}

std::vector<std::string> Urls(int count) {
  std::vector<std::string> urls;
  for (int i = 0; i < count; ++i) urls.push_back(std::to_string(i));
  return urls;
}

TEST(PagePrefetch, HandsOutResultsInQueueOrderAndNeverExceedsItsWidth) {
  // Later URLs answer sooner, so answers arrive out of order whenever more than one is out.
  struct Case {
    std::size_t width;
    int urls;
  };
  for (const Case c : {Case{1, 6}, Case{3, 20}, Case{8, 40}}) {
    SCOPED_TRACE(c.width);
    FetchLedger ledger;
    const std::vector<std::string> urls = Urls(c.urls);
    std::vector<std::string> expected;
    for (const std::string& url : urls) expected.push_back(url + "!");
    {
      Prefetch prefetch(c.width, LedgerFactory(ledger, [](const std::string& url) {
                          return std::chrono::milliseconds(20 - std::stoi(url) % 20);
                        }));
      EXPECT_EQ(Crawl(prefetch, urls), expected);
      EXPECT_TRUE(prefetch.Empty());
    }
    EXPECT_EQ(ledger.fetched, std::multiset<std::string>(urls.begin(), urls.end()));  // each once
    EXPECT_LE(ledger.mostInFlight.load(), static_cast<int>(c.width));
    EXPECT_GE(ledger.mostInFlight.load(), std::min<int>(static_cast<int>(c.width), 2));
    EXPECT_FALSE(ledger.fetcherUsedElsewhere.load());
    EXPECT_EQ(ledger.fetchersAlive.load(), 0);
  }
}

TEST(PagePrefetch, SendsTheOldestQueuedPageFirst) {
  // Six pages wait while only one fetching thread gets going (the others are
  // held while they make their fetchers): it must send them in crawl order,
  // the page the crawl needs next first.
  std::mutex mutex;
  std::condition_variable changed;
  bool queued = false;
  bool released = false;
  int made = 0;
  std::vector<std::string> sent;
  const std::vector<std::string> urls = Urls(6);
  {
    Prefetch prefetch(urls.size(), [&]() -> Prefetch::Fetcher {
      std::unique_lock lock(mutex);
      const bool first = made++ == 0;
      changed.wait(lock, [&] { return first ? queued : released; });
      return [&](const std::string& url, const CancellationToken&, const Prefetch::Report&) {
        std::lock_guard sending(mutex);
        sent.push_back(url);
        return url + "!";
      };
    });
    for (const std::string& url : urls) ASSERT_TRUE(prefetch.Queue(url));
    {
      std::lock_guard lock(mutex);
      queued = true;
    }
    changed.notify_all();
    for (const std::string& url : urls) EXPECT_EQ(prefetch.Take(), url + "!");
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  EXPECT_EQ(sent, urls);
}

TEST(PagePrefetch, RefusesToQueueBeyondItsWidthOutAndAsManyAnswersWaiting) {
  FetchLedger ledger;
  Prefetch prefetch(2, LedgerFactory(ledger, [](const std::string&) { return 1ms; }));
  EXPECT_TRUE(prefetch.Queue("a"));
  EXPECT_TRUE(prefetch.Queue("b"));
  EXPECT_EQ(prefetch.Room(), 0u);
  EXPECT_FALSE(prefetch.Queue("c"));
  // An answer frees its request's place before it is taken.
  ASSERT_TRUE(Eventually([&] { return prefetch.Room() == 2; }));
  EXPECT_TRUE(prefetch.Queue("c"));
  EXPECT_TRUE(prefetch.Queue("d"));
  // Answers waiting to be taken are bounded too: two out or waiting beyond the width.
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard lock(ledger.mutex);
    return ledger.fetched.size() == 4 && ledger.inFlight.load() == 0;
  }));
  EXPECT_EQ(prefetch.Room(), 0u);
  EXPECT_FALSE(prefetch.Queue("e"));
  for (const char* url : {"a!", "b!", "c!", "d!"}) EXPECT_EQ(prefetch.Take(), url);
  EXPECT_EQ(prefetch.Take(), std::nullopt);  // nothing queued
  EXPECT_LE(ledger.mostInFlight.load(), 2);
}

TEST(PagePrefetch, AbandonOrStopCancelsEveryFetchOutAndEndsItsThreads) {
  for (const bool byStop : {false, true}) {
    SCOPED_TRACE(byStop ? "stop token" : "abandon");
    FetchLedger ledger;
    CancellationToken stop;
    auto prefetch =
        std::make_unique<Prefetch>(8, LedgerFactory(ledger, [](const std::string&) { return 60s; }), &stop);
    for (const std::string& url : Urls(8)) ASSERT_TRUE(prefetch->Queue(url));
    ASSERT_TRUE(prefetch->Room() == 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ledger.inFlight.load() < 8 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(ledger.inFlight.load(), 8);
    EXPECT_EQ(LivePrefetchThreads(), 8u);

    // A crawl thread waiting for the oldest result is released too.
    std::optional<std::string> taken = "not yet";
    std::thread crawl([&] { taken = prefetch->Take(); });
    std::this_thread::sleep_for(20ms);
    if (byStop) {
      stop.Cancel();
    } else {
      prefetch->Abandon();
    }
    crawl.join();  // a hang, were anything not cancelled: each fetch waits a minute
    EXPECT_EQ(taken, std::nullopt);
    EXPECT_TRUE(Eventually([&] { return ledger.cancelledFetches.load() == 8; }));
    EXPECT_FALSE(prefetch->Queue("late"));
    EXPECT_EQ(prefetch->Take(), std::nullopt);
    prefetch.reset();
    EXPECT_EQ(ledger.inFlight.load(), 0);
    EXPECT_EQ(ledger.fetchersAlive.load(), 0);  // made and dropped on threads that have ended
    EXPECT_EQ(LivePrefetchThreads(), 0u);
    EXPECT_EQ(ledger.fetched.size(), 8u);
  }
}

}  // namespace
}  // namespace tandrel

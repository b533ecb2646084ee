// One keyword line's result pages, fetched in crawl order for the run.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "app/harvest_run.h"
#include "app/ordered_text_set.h"
#include "app/page_prefetch.h"
#include "base/cancellation.h"
#include "web/page_fetcher.h"

namespace tandrel {

// The options of every page request: the search's own User-Agent line,
// redirects followed only along the search path, and the run's retries.
[[nodiscard]] FetchOptions SearchRequestOptions(const CancellationToken& cancel, const RetryOptions& retry = {});

// The five pages of each word in the queue, as far as the word cap. With more
// than one request allowed in flight it sends pages ahead of the one asked
// for, into later words only when no pause follows a word, so nothing is sent
// during a pause. One by one, the following page waits on the fetcher behind
// the one asked for and goes out the moment that answer is in, travelling
// while the answer is sifted: still one request out at a time, in order.
class LinePages {
 public:
  // `fetcher` serves the pages fetched one by one; the queue may grow between
  // calls. The first page asked for is `firstPage` of the word at `firstPosition`.
  LinePages(const HarvestSettings& settings, const OrderedTextSet& queue, const CancellationToken& stop,
            PageFetcher& fetcher, RetryOptions retry = {}, std::size_t firstPosition = 0, int firstPage = 0);

  // The answer for `page` of the word at `position`; asked for strictly in
  // crawl order. Nothing once the run is stopped. `report` hears, on this
  // thread, of every retry of that page before its wait.
  [[nodiscard]] std::optional<RequestOutcome> Fetch(std::size_t position, int page, const RetryReport& report = {});

 private:
  using Prefetch = PagePrefetch<RequestOutcome, RetryNotice>;

  struct PagePosition {
    std::size_t position = 0;
    int page = 0;
    bool operator==(const PagePosition&) const = default;
    [[nodiscard]] PagePosition Following() const {
      return page + 1 < kPagesPerWord ? PagePosition{position, page + 1} : PagePosition{position + 1, 0};
    }
  };

  // Made on each fetching thread, whose fetcher (and session) lives as long as the thread's.
  [[nodiscard]] Prefetch::FetcherFactory ThreadFetcher() const;
  // Whether `page` may be sent while the crawl is at the word at `position`:
  // its word is known and within the cap, and no pause lies between them.
  [[nodiscard]] bool MaySend(PagePosition page, std::size_t position) const;
  void QueueAhead(std::size_t position);
  void Start(PagePosition page);
  [[nodiscard]] std::string Url(PagePosition page) const;

  const HarvestSettings& settings_;
  const OrderedTextSet& queue_;
  const CancellationToken& stop_;
  PageFetcher& fetcher_;
  const RetryOptions retry_;
  PagePosition next_;                 // the first page not yet sent ahead
  std::deque<PagePosition> started_;  // the pages this line started on `fetcher_`, in order
  std::optional<Prefetch> ahead_;
};

}  // namespace tandrel

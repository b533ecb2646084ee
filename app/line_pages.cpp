/*
 * Serves one line's search pages in crawl order, in one of two ways. When more than one request
 * may be in flight, a PagePrefetch of per-thread fetchers is fed by QueueAhead, with next_ marking
 * the first page not yet sent. Otherwise the shared fetcher is used, and started_ mirrors the
 * requests started on it. Fetch must be asked for pages strictly in crawl order.
 */
#include "app/line_pages.h"

#include <algorithm>
#include <memory>

namespace tandrel {

FetchOptions SearchRequestOptions(const CancellationToken& cancel, const RetryOptions& retry) {
  FetchOptions options;
  options.extraHeaders = std::string(kSearchUserAgentHeader);
  options.cancel = &cancel;
  options.redirectsKeepPath = true;
  options.retry = retry;
  return options;
}

LinePages::LinePages(const HarvestSettings& settings, const OrderedTextSet& queue, const CancellationToken& stop,
                     PageFetcher& fetcher, RetryOptions retry, std::size_t firstPosition, int firstPage)
    : settings_(settings),
      queue_(queue),
      stop_(stop),
      fetcher_(fetcher),
      retry_(std::move(retry)),
      next_{firstPosition, firstPage} {
  // A setting of 0 counts as 1, so only a value of 2 or more builds ahead_.
  const std::uint32_t parallel = std::clamp<std::uint32_t>(settings.parallel, 1, kMaxParallelRequests);
  if (parallel > 1) ahead_.emplace(parallel, ThreadFetcher(), &stop);
}

std::optional<RequestOutcome> LinePages::Fetch(std::size_t position, int page, const RetryReport& report) {
  std::optional<RequestOutcome> outcome;
  if (ahead_) {
    QueueAhead(position);
    outcome = ahead_->Take(report);
    // Topped up again after Take, so pages keep travelling while this answer is sifted.
    QueueAhead(position);
  } else {
    const PagePosition asked{position, page};
    // A front that is not the asked page means the order was broken. Every started request is
    // drained, and the asked page starts afresh; on the first call started_ is empty.
    if (started_.empty() || started_.front() != asked) {
      while (fetcher_.Started() > 0) (void)fetcher_.Finish();
      started_.clear();
      Start(asked);
    }
    // The page after it waits behind it, so that the worker sends it the
    // moment this answer is in, while this one is sifted.
    if (started_.size() == 1) {
      // For example, the last page of word 2 is followed by page 0 of word 3.
      const PagePosition following = asked.Following();
      if (MaySend(following, position)) Start(following);
    }
    outcome = fetcher_.Finish(report);
    started_.pop_front();
    if (fetcher_.Started() != started_.size()) started_.clear();  // dropped after a request left unfinished
  }
  // A cancelled request reads as a stopped run, which yields nothing.
  if (outcome && outcome->end == RequestEnd::kCancelled) return std::nullopt;
  return outcome;
}

LinePages::Prefetch::FetcherFactory LinePages::ThreadFetcher() const {
  // Retry and proxy are copied into the factory, and each thread's fetcher is kept alive by the
  // Fetcher that captures it.
  return [retry = retry_, proxy = settings_.proxy] {
    auto fetcher = std::make_shared<PageFetcher>(proxy);
    return Prefetch::Fetcher([fetcher, retry](const std::string& url, const CancellationToken& cancel,
                                              const Prefetch::Report& report) {
      return fetcher->Get(url, SearchRequestOptions(cancel, retry), report);
    });
  };
}

bool LinePages::MaySend(PagePosition page, std::size_t position) const {
  if (page.position >= queue_.Count() || page.position >= settings_.wordCap) return false;
  // With a pause set and the crawl at word 3, only word 3's pages pass; word 4 waits.
  return settings_.pauseMilliseconds == 0 || page.position == position;
}

void LinePages::QueueAhead(std::size_t position) {
  while (MaySend(next_, position) && ahead_->Room() > 0) {
    // A refused page stays in next_ and is offered again on the next call.
    if (!ahead_->Queue(Url(next_))) break;
    next_ = next_.Following();
  }
}

void LinePages::Start(PagePosition page) {
  fetcher_.Start(Url(page), SearchRequestOptions(stop_, retry_));
  started_.push_back(page);
}

std::string LinePages::Url(PagePosition page) const {
  return SearchPageUrl(settings_.baseUrl, page.page, queue_.At(page.position), settings_.outputEncoding);
}

}  // namespace tandrel

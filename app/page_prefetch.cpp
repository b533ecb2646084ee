#include "app/page_prefetch.h"

#include <atomic>

namespace tandrel {

namespace {
std::atomic<std::size_t> g_liveThreads{0};
}  // namespace

std::size_t LivePrefetchThreads() noexcept { return g_liveThreads.load(); }

namespace prefetch_detail {
ThreadCount::ThreadCount() noexcept { ++g_liveThreads; }
ThreadCount::~ThreadCount() { --g_liveThreads; }
}  // namespace prefetch_detail

}  // namespace tandrel

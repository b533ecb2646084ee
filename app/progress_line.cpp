/*
 * Builds the harvest's progress text for console and window, and decides when a new one is due.
 */
#include "app/progress_line.h"

namespace tandrel {

std::wstring ProgressLine::Text(const HarvestProgress& p) {
  const auto n = [](std::size_t value) { return std::to_wstring(value); };
  return L"\u5173\u952e\u8bcd " + n(p.line) + L"/" + n(p.lines) + L"  \u641c\u7d22\u8bcd \u5df2\u641c " +
         n(p.wordsSearched) + L" \u5f85\u641c " + n(p.wordsWaiting) + L"  \u9875\u9762 " + n(p.pages) +
         L"  \u6807\u9898 " + n(p.titles) + L"  \u5931\u8d25 " + n(p.failed);
}

std::wstring ProgressLine::Text(const HarvestProgress& progress, Clock::duration elapsed) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  const auto twoDigits = [](long long value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); };
  // 3725 s gives "1:02" and then ":05", so "1:02:05"; 125 s gives "2:05", minutes not padded below
  // an hour.
  std::wstring time = seconds >= 3600 ? std::to_wstring(seconds / 3600) + L":" + twoDigits(seconds / 60 % 60)
                                      : std::to_wstring(seconds / 60);
  time += L":" + twoDigits(seconds % 60);
  std::wstring text = Text(progress);
  // The window has no room for the figures' group word: 搜索词.
  if (const std::size_t group = text.find(L"  \u641c\u7d22\u8bcd "); group != std::wstring::npos) {
    // Starting past the two spaces, removing four characters drops the three-character word and
    // its space, so the figures keep their two-space gap.
    text.erase(group + 2, 4);
  }
  return text + L"  \u7528\u65f6 " + time;
}

std::optional<std::wstring> ProgressLine::Update(const HarvestProgress& progress, Clock::time_point now) {
  // The first call always shows; after that both kInterval must have passed and a figure must
  // differ from the last shown.
  if (shownAt_ && (now - *shownAt_ < kInterval || progress == shown_)) return std::nullopt;
  shownAt_ = now;
  shown_ = progress;
  return Text(progress);
}

}  // namespace tandrel

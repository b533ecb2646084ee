// The console harvester's progress line: one line kept up to date where
// standard error is a console, at most four times a second.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/harvest_run.h"

namespace tandrel {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kInterval = std::chrono::milliseconds(250);

  // "关键词 n/m  搜索词 已搜 s 待搜 w  页面 p  标题 t  失败 f"
  [[nodiscard]] static std::wstring Text(const HarvestProgress& progress);
  // The same figures for the window, narrower, with the time so far:
  // "关键词 n/m  已搜 s 待搜 w  页面 p  标题 t  失败 f  用时 m:ss" (h:mm:ss past an hour).
  [[nodiscard]] static std::wstring Text(const HarvestProgress& progress, Clock::duration elapsed);

  // The text to show now, or nothing while the last one shown is younger than
  // kInterval or nothing changed since.
  [[nodiscard]] std::optional<std::wstring> Update(const HarvestProgress& progress, Clock::time_point now);

 private:
  std::optional<Clock::time_point> shownAt_;
  HarvestProgress shown_;
};

}  // namespace tandrel

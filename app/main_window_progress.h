// The run's figures in the main window, beside the status line: the figures
// of the console's progress line and the time so far. The run feeds them
// after every page from its own thread; the window shows them at most four
// times a second, and when the run is over they stay, with the time it took.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/harvest_run.h"
#include "app/progress_line.h"
#include "base/mutex.h"
#include "dui/core/window_services.h"

namespace tandrel {

class ExLabel;

class ProgressField {
 public:
  using Clock = ProgressLine::Clock;

  explicit ProgressField(ExLabel& label, std::function<Clock::time_point()> now = Clock::now);

  // Any thread; cheap, touches no control.
  void Feed(const HarvestProgress& progress);
  // On the window's thread. A run starts: the figures are cleared and shown
  // from now on at the pace of ProgressLine::kInterval.
  void RunStarted(HWND window);
  // On the window's thread. The run is over (finished, stopped or failed):
  // the last figures stay with the time taken; a run that never reported
  // leaves the field empty.
  void RunOver();
  // On the window's thread: shows the latest figures (the timer's tick).
  void Show();

  [[nodiscard]] bool Running() const noexcept { return static_cast<bool>(timer_); }

 private:
  static void CALLBACK Tick(HWND window, UINT message, UINT_PTR id, DWORD time);

  ExLabel& label_;
  std::function<Clock::time_point()> now_;
  HWND window_ = nullptr;
  Clock::time_point startedAt_{};
  std::wstring shown_;
  WindowTimer timer_;
  Mutex mutex_;
  std::optional<HarvestProgress> latest_ TANDREL_GUARDED_BY(mutex_);
};

}  // namespace tandrel

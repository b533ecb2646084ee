/*
 * Shows the run's figures in a label. Feed may come from any thread and stores the latest
 * HarvestProgress under a mutex. A window timer on the window's thread turns those figures into
 * text, together with the time since RunStarted. RunOver shows them once more and drops the timer,
 * and Running reports whether the timer exists.
 */
#include "app/main_window_progress.h"

#include <utility>

#include "base/window_thread.h"
#include "dui/controls/label.h"

namespace tandrel {

ProgressField::ProgressField(ExLabel& label, std::function<Clock::time_point()> now)
    : label_(label), now_(std::move(now)) {}

void ProgressField::Feed(const HarvestProgress& progress) {
  MutexLock lock(mutex_);
  latest_ = progress;
}

void ProgressField::RunStarted(HWND window) {
  TANDREL_EXPECT_WINDOW_THREAD(window);
  window_ = window;
  {
    MutexLock lock(mutex_);
    // Figures left from an earlier run must not show against this run's start time.
    latest_.reset();
  }
  startedAt_ = now_();
  shown_.clear();
  label_.TextWide(std::wstring());
  const auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(ProgressLine::kInterval);
  // The field's own address is the timer id, which Tick casts back.
  timer_ = WindowTimer(window, reinterpret_cast<UINT_PTR>(this), static_cast<UINT>(interval.count()), &Tick);
}

void ProgressField::RunOver() {
  TANDREL_EXPECT_WINDOW_THREAD(window_);
  // Without a timer, no run was started or it is already over, so there is nothing to refresh.
  if (!timer_) return;
  // The last figures, however young the ones shown are.
  Show();
  timer_.reset();
}

void ProgressField::Show() {
  std::optional<HarvestProgress> latest;
  {
    MutexLock lock(mutex_);
    // The figures are copied under the lock, so the text is built without holding it while a
    // worker feeds.
    latest = latest_;
  }
  if (!latest) return;
  std::wstring text = ProgressLine::Text(*latest, now_() - startedAt_);
  if (text == shown_) return;
  shown_ = std::move(text);
  label_.TextWide(shown_);
}

void CALLBACK ProgressField::Tick(HWND, UINT, UINT_PTR id, DWORD) {
  // The timer dies with its owner, so a tick always finds it.
  reinterpret_cast<ProgressField*>(id)->Show();
}

}  // namespace tandrel

// TransitionState: the frames of a control's transition: how many, how far
// apart, of which kind, the one shown now, and the timer that steps them.
// A transition is armed for the next paint pass (frame count and interval
// set) and plays once: at its end it disarms (frame count 0, the interval it
// had before it was armed).
#pragma once

#include <windows.h>

#include <optional>

#include "dui/core/window_services.h"

namespace tandrel {

class TransitionState {
 public:
  // The state a fresh attachment starts from; nothing is running.
  void Reset(int interval, int count, int kind) noexcept;

  [[nodiscard]] int Count() const noexcept { return frameCount_; }
  [[nodiscard]] int Interval() const noexcept { return frameInterval_; }
  [[nodiscard]] int Kind() const noexcept { return kind_; }
  [[nodiscard]] int Frame() const noexcept { return currentFrame_; }
  void SetCount(int count) noexcept { frameCount_ = count; }
  void SetInterval(int milliseconds) noexcept { frameInterval_ = milliseconds; }
  void SetKind(int kind) noexcept { kind_ = kind; }
  void SetFrame(int frame) noexcept { currentFrame_ = frame; }

  // Frames steps, interval ms apart (default: the interval set so far), of
  // the kind (default: as set). Frames 0, or no interval, disarms at once.
  void Arm(int frames, std::optional<int> interval, std::optional<int> kind) noexcept;
  void Disarm() noexcept;
  // Asked for (frame count and interval set), running or not.
  [[nodiscard]] bool Armed() const noexcept { return frameInterval_ != 0 && frameCount_ != 0; }
  [[nodiscard]] bool Running() const noexcept { return Armed() && currentFrame_ != frameCount_; }

  // The timer on the window (none without one), one tick per interval.
  void StartTimer(HWND window, UINT_PTR id, TIMERPROC tick);
  void StopTimer() noexcept { timer_.reset(); }
  // A timer tick: the next frame; true when it is the last.
  bool Step() noexcept;
  // After the last frame: timer stopped, frame 0, disarmed.
  void Finish() noexcept;

 private:
  int frameInterval_ = 0;
  int frameCount_ = 0;
  int kind_ = 0;  // 0 cross-fade, 1 slide down, 2 up, 3 right, 4 left
  int currentFrame_ = 0;
  std::optional<int> armedFromInterval_;  // the interval before Arm changed it
  WindowTimer timer_;
};

}  // namespace tandrel

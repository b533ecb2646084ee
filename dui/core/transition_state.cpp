/*
 * Holds a transition's frame count, interval, kind and current frame. Arm sets them for one play
 * and saves the interval it replaced, which Disarm and Finish put back.
 */
#include "dui/core/transition_state.h"

namespace tandrel {

void TransitionState::Reset(int interval, int count, int kind) noexcept {
  frameInterval_ = interval;
  frameCount_ = count;
  kind_ = kind;
  armedFromInterval_.reset();
  currentFrame_ = 0;
}

void TransitionState::Arm(int frames, std::optional<int> interval, std::optional<int> kind) noexcept {
  // Disarm first restores any interval an unfinished earlier Arm saved, so the saved value is
  // always the pre-arm one. Example: interval 20, Arm(5, 40) saves 20; then Arm(3, 60) restores 20
  // and saves it again.
  Disarm();
  if (kind) kind_ = *kind;
  if (interval) {
    armedFromInterval_ = frameInterval_;
    frameInterval_ = *interval;
  }
  if (frames > 0 && frameInterval_ != 0) {
    frameCount_ = frames;
  } else {
    Disarm();
  }
}

void TransitionState::Disarm() noexcept {
  frameCount_ = 0;
  if (armedFromInterval_) frameInterval_ = *armedFromInterval_;
  armedFromInterval_.reset();
}

void TransitionState::StartTimer(HWND window, UINT_PTR id, TIMERPROC tick) {
  if (window != nullptr) timer_ = WindowTimer(window, id, static_cast<UINT>(frameInterval_), tick);
}

bool TransitionState::Step() noexcept {
  currentFrame_ += 1;
  // With count 5, the fifth Step returns true.
  return currentFrame_ >= frameCount_;
}

void TransitionState::Finish() noexcept {
  timer_.reset();
  currentFrame_ = 0;
  Disarm();
}

}  // namespace tandrel

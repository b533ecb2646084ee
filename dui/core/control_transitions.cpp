// The control's transitions: arming one for the next paint pass, the
// snapshot of the old content and the timer that plays the frames.
#include "dui/core/control.h"

#include "dui/core/host.h"

namespace tandrel {

namespace {

UINT_PTR TransitionTimerId(const ExControl* control) noexcept {
  return reinterpret_cast<UINT_PTR>(control) + 1;
}

}  // namespace

int ExControl::FrameCount(std::optional<int> count, std::optional<int> interval) {
  return RunOnWindowThread([&] {
    if (count) transition_.SetCount(*count);
    if (interval) transition_.SetInterval(*interval);
    return transition_.Count();
  });
}

int ExControl::FrameInterval(std::optional<int> milliseconds) {
  return RunOnWindowThread([&] {
    if (milliseconds) transition_.SetInterval(*milliseconds);
    return transition_.Interval();
  });
}

int ExControl::TransitionKind(std::optional<int> kind) {
  return RunOnWindowThread([&] {
    if (kind) transition_.SetKind(*kind);
    return transition_.Kind();
  });
}

void ExControl::ArmTransition(int frames, std::optional<int> interval, std::optional<int> kind) {
  RunOnWindowThread([&] { transition_.Arm(frames, interval, kind); });
}

void ExControl::TakeSnapshot(const Rect& area) { image_.TakeSnapshot(area); }

void ExControl::DropSnapshot() noexcept { image_.DropSnapshot(); }

void ExControl::StartTransition() {
  transition_.SetFrame(0);
  SendEvent(EXM_TRANSITIONSTART, 0, 0);
  transition_.StartTimer(window_, TransitionTimerId(this), &TransitionTick);
}

void ExControl::StopTransitionTimer() noexcept { transition_.StopTimer(); }

void CALLBACK ExControl::TransitionTick(HWND window, UINT /*message*/, UINT_PTR id,
                                        DWORD /*time*/) {
  ExHost* host = ExHost::FromWindow(window);
  ExControl* control = host != nullptr ? host->ControlOf(id - 1) : nullptr;
  if (control == nullptr) {
    WindowTimer::StopUnowned(window, id);  // the control went away while its transition ran
    return;
  }
  const bool last = control->transition_.Step();
  host->Compose(control->bounds_, true);
  if (last) {
    control->transition_.Finish();  // one armed transition, one play
    control->DropSnapshot();
    DispatchEvent(control, EXM_TRANSITIONEND, 0, 0);
  }
}

}  // namespace tandrel

// EditClicks: tells a triple click in an edit box: a plain press soon after a
// double click selects the line.
#pragma once

#include <windows.h>

namespace tandrel {

// A third press this soon after a double click selects the line.
inline constexpr DWORD kEditTripleClickMs = 500;

class EditClicks {
 public:
  // now: the tick count (GetTickCount) of the press.
  void DoubleClick(DWORD now) noexcept {
    pending_ = true;
    doubleClickAt_ = now;
  }
  // A plain press: true when it completes a triple click. Either way the
  // next press starts a new count.
  bool ThirdPress(DWORD now) noexcept {
    const bool third = pending_ && now - doubleClickAt_ <= kEditTripleClickMs;
    pending_ = false;
    return third;
  }
  void Reset() noexcept { pending_ = false; }

 private:
  bool pending_ = false;
  DWORD doubleClickAt_ = 0;
};

}  // namespace tandrel

// Keys held in this thread's keyboard state while the object lives, for
// code that asks GetKeyState (Ctrl, Shift) while a test sends it keys.
#pragma once

#include <windows.h>

#include <array>
#include <initializer_list>

namespace tandrel::testsupport {

class HeldKeys {
 public:
  explicit HeldKeys(std::initializer_list<int> keys) {
    GetKeyboardState(saved_.data());
    std::array<BYTE, 256> state = saved_;
    for (const int key : keys) state[static_cast<std::size_t>(key)] = 0x80;
    SetKeyboardState(state.data());
  }
  ~HeldKeys() { SetKeyboardState(saved_.data()); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  std::array<BYTE, 256> saved_{};
};

}  // namespace tandrel::testsupport

// A control named in a message word. The toolkit's messages carry a control
// as its address (EXM_RELAY, EXM_MOVED, EXM_ADDMNEMONIC, EXM_FOCUSCONTROL,
// EXM_PRESS, control timers, a menu's window properties); ControlWord is the
// one way to put it there and HostCore::ControlOf the one way to read a
// message word back: it answers only a control attached to that host now,
// never one that went away or belongs to another window.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tandrel {

class ExControl;

template <class Word = LPARAM>
[[nodiscard]] Word ControlWord(const ExControl* control) noexcept {
  return static_cast<Word>(reinterpret_cast<std::uintptr_t>(control));
}

// The control a word was made from, unchecked: for HostCore::ControlOf, and
// for words a control keeps in its own window's properties while it lives.
[[nodiscard]] inline ExControl* ControlFromWord(std::uintptr_t word) noexcept {
  return reinterpret_cast<ExControl*>(word);
}

}  // namespace tandrel

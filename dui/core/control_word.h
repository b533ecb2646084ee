// A control named in a message word. The toolkit's messages carry a control
// as its address (EXM_RELAY, EXM_MOVED, EXM_ADDMNEMONIC, the focus request
// EXM_GOTFOCUS, control timers); ControlWord is the one way to put it there
// and HostCore::ControlOf the one way to read it back: it answers only a
// control attached to that host now, never one that went away or belongs to
// another window.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tandrel {

class ExControl;

template <class Word = LPARAM>
[[nodiscard]] Word ControlWord(const ExControl* control) noexcept {
  return static_cast<Word>(reinterpret_cast<std::uintptr_t>(control));
}

}  // namespace tandrel

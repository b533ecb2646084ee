// HostCore: what every part of a host reads and the controls link into: the
// window, its size and caption style, whether the host is suspended, and the
// tree of controls with the set of controls attached to it.
#pragma once

#include <windows.h>

#include <unordered_set>

namespace tandrel {

class ExControl;

struct HostCore {
  HWND window = nullptr;
  int width = 0;
  int height = 0;
  int style = 0;      // caption style bits (kStyle*)
  int resizable = 0;  // 1: the border resizes the window
  // Composition, presentation and mouse input pause while it is nonzero.
  int suspended = 0;
  ExControl* firstTop = nullptr;
  ExControl* lastTop = nullptr;
  std::unordered_set<const ExControl*> live;

  // Whether a control is attached here (relayed events and timers may name
  // a control that has gone meanwhile).
  [[nodiscard]] bool Owns(const ExControl* control) const noexcept {
    return control != nullptr && live.count(control) != 0;
  }
};

}  // namespace tandrel

// HostCore: what every part of a host reads and the controls link into: the
// window, its size and caption style, whether the host is suspended, and the
// tree of controls with the set of controls attached to it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>

#include "dui/core/caption_style.h"
#include "dui/core/control_word.h"
#include "dui/core/dpi_scale.h"

namespace tandrel {

class ExControl;

// The ends of a sibling list, for a control that links itself in or out.
struct SiblingEnds {
  ExControl*& first;
  ExControl*& last;
};

// Composition, presentation and mouse input pause while any scope holds the
// host. Holds nest: a closing effect played during a skin cross-fade leaves
// the fade's hold in place.
class Suspension {
 public:
  class Scope {
   public:
    explicit Scope(Suspension& suspension) noexcept : suspension_(&suspension) {
      ++suspension_->holds_;
    }
    ~Scope() {
      if (--suspension_->holds_ == 0 && suspension_->onResume_) suspension_->onResume_();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Suspension* suspension_;
  };

  [[nodiscard]] bool Active() const noexcept { return holds_ != 0; }
  // Runs when the last hold ends (the composer composes what it refused meanwhile).
  void OnResume(std::function<void()> action) { onResume_ = std::move(action); }

 private:
  int holds_ = 0;
  std::function<void()> onResume_;
};

using SuspendScope = Suspension::Scope;

struct HostCore {
  HWND window = nullptr;
  int width = 0;   // the window's size in device pixels
  int height = 0;
  DpiScale scale;  // the window's DPI: control bounds are logical, images device-sized
  CaptionStyle style = CaptionStyle::kNone;  // what the caption shows
  int resizable = 0;  // 1: the border resizes the window
  Suspension suspension;
  ExControl* firstTop = nullptr;
  ExControl* lastTop = nullptr;
  std::unordered_set<const ExControl*> live;

  // Whether a control is attached here (relayed events and timers may name
  // a control that has gone meanwhile).
  [[nodiscard]] bool Owns(const ExControl* control) const noexcept {
    return control != nullptr && live.count(control) != 0;
  }
  // The control a message word names (control_word.h), when it is attached here.
  [[nodiscard]] ExControl* ControlOf(std::uintptr_t word) const noexcept {
    ExControl* control = ControlFromWord(word);
    return Owns(control) ? control : nullptr;
  }
  [[nodiscard]] bool Suspended() const noexcept { return suspension.Active(); }
  // The window's size in logical units (the caption lays out in them).
  [[nodiscard]] float LogicalWidth() const noexcept { return scale.ToLogical(width); }
  [[nodiscard]] float LogicalHeight() const noexcept { return scale.ToLogical(height); }
};

}  // namespace tandrel

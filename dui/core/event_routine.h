// EventRoutine: an application routine bound to one event code of a control
// (ExControl::Bind), in either of its two shapes.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tandrel {

class ExControl;

// An application routine bound to one event code. It may take
// (control, code, wparam, lparam) or (parent, control, code, wparam, lparam)
// or both (a generic lambda): on a child control the parent comes first.
class EventRoutine {
 public:
  using Plain = std::function<void(ExControl*, UINT, WPARAM, LPARAM)>;
  using WithParent = std::function<void(ExControl*, ExControl*, UINT, WPARAM, LPARAM)>;

  EventRoutine() = default;
  template <class F>
  EventRoutine(F&& routine) {  // NOLINT: any callable of the two shapes
    constexpr bool plain = std::is_invocable_v<F&, ExControl*, UINT, WPARAM, LPARAM>;
    constexpr bool withParent =
        std::is_invocable_v<F&, ExControl*, ExControl*, UINT, WPARAM, LPARAM>;
    static_assert(plain || withParent,
                  "a bound routine takes (control, code, wparam, lparam) "
                  "or (parent, control, code, wparam, lparam)");
    if constexpr (plain && withParent) {
      auto shared = std::make_shared<std::decay_t<F>>(std::forward<F>(routine));
      plain_ = [shared](ExControl* c, UINT m, WPARAM w, LPARAM l) { (*shared)(c, m, w, l); };
      withParent_ = [shared](ExControl* p, ExControl* c, UINT m, WPARAM w, LPARAM l) {
        (*shared)(p, c, m, w, l);
      };
    } else if constexpr (plain) {
      plain_ = std::forward<F>(routine);
    } else {
      withParent_ = std::forward<F>(routine);
    }
  }

  [[nodiscard]] explicit operator bool() const noexcept { return plain_ || withParent_; }

  // A child's routine gets its parent first. A routine of only one shape is
  // called in that shape: a parent-first routine on a top-level control gets a
  // null parent; a plain routine on a child does not see the parent.
  void operator()(ExControl* parent, ExControl* control, UINT code, WPARAM wparam,
                  LPARAM lparam) const;

 private:
  Plain plain_;
  WithParent withParent_;
};

}  // namespace tandrel

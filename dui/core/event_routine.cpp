/*
 * Calls a bound routine in whichever shape it holds, choosing the parent-first shape whenever a
 * parent is given.
 */
#include "dui/core/event_routine.h"

namespace tandrel {

void EventRoutine::operator()(ExControl* parent, ExControl* control, UINT code, WPARAM wparam,
                              LPARAM lparam) const {
  if (parent != nullptr && withParent_) {
    withParent_(parent, control, code, wparam, lparam);
  } else if (plain_) {
    // A routine holding both shapes runs plain here when the parent is null.
    plain_(control, code, wparam, lparam);
  } else if (withParent_) {
    withParent_(nullptr, control, code, wparam, lparam);
  }
}

}  // namespace tandrel

/*
 * Wraps work as a sent carriage call that returns 0, ignoring whether it ran.
 */
#include "dui/core/window_thread_call.h"

#include "dui/core/window_services.h"

namespace tandrel {

void CarryToWindowThread(HWND window, const std::function<void()>& work) {
  WindowThreadCarriage::Send(window, [&work]() -> LRESULT {
    work();
    return 0;
  });
}

}  // namespace tandrel

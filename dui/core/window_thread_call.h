// Runs work on a window's thread and waits for it (over WindowThreadCarriage):
// the way every control operation reaches its window's thread.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "dui/core/threading.h"

namespace tandrel {

// Runs work on the window's thread and waits; returns once it ran or the
// window went away before it could.
void CarryToWindowThread(HWND window, const std::function<void()>& work);

// Runs work here when there is no live window or it is ours, else on the
// window's thread. A result the window never produced (it went away) is the
// result type's default.
template <class F>
decltype(auto) CallOnThreadOf(HWND window, F&& work) {
  using R = std::invoke_result_t<F&>;
  if (RunsOnThreadOf(window)) return std::invoke(work);
  if constexpr (std::is_void_v<R>) {
    CarryToWindowThread(window, [&work] { std::invoke(work); });
  } else {
    std::optional<R> result;
    CarryToWindowThread(window, [&work, &result] { result.emplace(std::invoke(work)); });
    if (!result) result.emplace();  // the window went away before it ran
    return R(std::move(*result));
  }
}

}  // namespace tandrel

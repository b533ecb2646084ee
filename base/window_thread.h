// Code that belongs to a window's thread says so at its entry:
//
//   TANDREL_EXPECT_WINDOW_THREAD(window);
//
// Debug builds, and builds configured with TANDREL_THREAD_CHECKS=ON (CI's),
// end the process with a message naming the place when that code is entered
// from another thread; other builds check nothing.
#pragma once

#include <windows.h>

namespace tandrel {

// True on the window's own thread, or when there is no live window.
[[nodiscard]] bool RunsOnThreadOf(HWND window) noexcept;

// Writes where the rule was broken to the debugger and standard error, then
// ends the process: a slip here is a race, never something to go on from.
[[noreturn]] void WindowThreadBroken(const char* file, int line) noexcept;

}  // namespace tandrel

#if !defined(NDEBUG) || defined(TANDREL_THREAD_CHECKS)
#define TANDREL_EXPECT_WINDOW_THREAD(window)                                              \
  do {                                                                                    \
    if (!::tandrel::RunsOnThreadOf(window)) ::tandrel::WindowThreadBroken(__FILE__, __LINE__); \
  } while (false)
#else
#define TANDREL_EXPECT_WINDOW_THREAD(window) static_cast<void>(sizeof(window))
#endif

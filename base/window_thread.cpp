#include "base/window_thread.h"

#include <cstdio>

namespace tandrel {

bool RunsOnThreadOf(HWND window) noexcept {
  if (window == nullptr) return true;
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  return thread == 0 || thread == GetCurrentThreadId();
}

void WindowThreadBroken(const char* file, int line) noexcept {
  char text[512];
  std::snprintf(text, sizeof text, "tandrel: %s:%d runs only on its window's thread\n", file, line);
  OutputDebugStringA(text);
  std::fputs(text, stderr);
  std::fflush(stderr);
  // No abort(): it may wait on a dialog instead of ending.
  TerminateProcess(GetCurrentProcess(), 3);
  for (;;) Sleep(INFINITE);
}

}  // namespace tandrel

// When the window program cannot start there is no window and no status line
// yet: a message box names the step that failed and its error, and the
// program exits with a code of its own.
#pragma once

#include <windows.h>

#include <string>

namespace tandrel {

enum class StartStep { kGraphics, kWindowClass, kMainWindow };

struct StartFailure {
  StartStep step = StartStep::kMainWindow;
  DWORD error = 0;             // a Windows error code, unless gdiplusStatus
  bool gdiplusStatus = false;  // error is GDI+'s status
};

// Exit codes of Tandrel.exe (listed in the README).
inline constexpr int kExitToolkitFailed = 1;  // GDI+ or the window class could not be had
inline constexpr int kExitWindowFailed = 2;   // the main window could not be created

// "Tandrel 无法启动：<step>失败（Windows 错误代码 <n>）。" and what to try.
[[nodiscard]] std::wstring StartFailureText(const StartFailure& failure);
[[nodiscard]] int StartFailureExitCode(const StartFailure& failure) noexcept;
// Shows the text in a message box with an error icon; returns when it is closed.
void ShowStartFailure(const StartFailure& failure);

}  // namespace tandrel

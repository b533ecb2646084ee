/*
 * Turns a failed start step and its error into message-box text and an exit code. StepText names
 * the step, StartFailureText labels the number as a GDI+ status or a Windows error code, and
 * ShowStartFailure shows that text.
 */
#include "app/start_failure.h"

namespace tandrel {

namespace {

const wchar_t* StepText(StartStep step) {
  switch (step) {
    case StartStep::kGraphics: return L"启动 GDI+ 图形库";
    case StartStep::kWindowClass: return L"注册窗口类";
    case StartStep::kMainWindow: return L"创建主窗口";
  }
  return L"启动";
}

}  // namespace

std::wstring StartFailureText(const StartFailure& failure) {
  std::wstring text = L"Tandrel 无法启动：";
  text += StepText(failure.step);
  text += failure.gdiplusStatus ? L"失败（GDI+ 状态 " : L"失败（Windows 错误代码 ";
  text += std::to_wstring(failure.error);
  text += L"）。\n\n请确认桌面可以显示窗口后重新运行。";
  return text;
}

int StartFailureExitCode(const StartFailure& failure) noexcept {
  // Only the main-window step gives 2; the graphics and window-class steps both give 1.
  return failure.step == StartStep::kMainWindow ? kExitWindowFailed : kExitToolkitFailed;
}

void ShowStartFailure(const StartFailure& failure) {
  MessageBoxW(nullptr, StartFailureText(failure).c_str(), L"Tandrel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tandrel

// The window program that cannot start says why in a message box.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/start_failure.h"

namespace tandrel {
namespace {

struct FoundBox {
  HWND window = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  wchar_t title[32] = {};
  GetWindowTextW(window, title, 32);
  if (std::wstring(title) != L"Tandrel" || !IsWindowVisible(window)) return TRUE;
  reinterpret_cast<FoundBox*>(found)->window = window;
  return FALSE;
}

// The text of the message box the failure shows, read off the box a person
// would see; the box is then closed with its OK button.
std::wstring ShownText(const StartFailure& failure) {
  std::wstring shown;
  std::atomic<DWORD> thread{0};
  std::thread box([&] {
    thread = GetCurrentThreadId();
    ShowStartFailure(failure);
  });
  FoundBox found;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (found.window == nullptr && std::chrono::steady_clock::now() < deadline) {
    if (thread.load() != 0) EnumThreadWindows(thread.load(), &FindBox, reinterpret_cast<LPARAM>(&found));
    if (found.window == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (found.window != nullptr) {
    // The message is the box's static text (control id 0xFFFF).
    wchar_t text[512] = {};
    GetDlgItemTextW(found.window, 0xFFFF, text, 512);
    shown = text;
    PostMessageW(found.window, WM_COMMAND, IDOK, 0);
  }
  box.join();  // a hang here: the box did not close with OK
  EXPECT_NE(found.window, nullptr) << "no message box appeared";
  return shown;
}

TEST(StartFailure, MessageBoxNamesTheStepAndItsErrorCode) {
  const struct {
    StartFailure failure;
    std::wstring text;
    int exitCode;
  } cases[] = {
      {{StartStep::kMainWindow, 1400, false}, L"Tandrel 无法启动：创建主窗口失败（Windows 错误代码 1400）。", 2},
      {{StartStep::kWindowClass, 8, false}, L"Tandrel 无法启动：注册窗口类失败（Windows 错误代码 8）。", 1},
      {{StartStep::kGraphics, 5, false}, L"Tandrel 无法启动：启动 GDI+ 图形库失败（Windows 错误代码 5）。", 1},
      {{StartStep::kGraphics, 18, true}, L"Tandrel 无法启动：启动 GDI+ 图形库失败（GDI+ 状态 18）。", 1},
  };
  for (const auto& c : cases) {
    const std::wstring shown = ShownText(c.failure);
    EXPECT_EQ(shown.rfind(c.text, 0), 0u) << "shown: " << testing::PrintToString(shown);
    EXPECT_EQ(StartFailureExitCode(c.failure), c.exitCode);
  }
}

}  // namespace
}  // namespace tandrel

// A hidden top-level window on the test thread, with GDI+ started, so tests
// can drive window code without showing anything. Messages reach it only
// while the test pumps them (Pump, PumpUntil).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace tandrel::testsupport {

class HeadlessWindow {
 public:
  // A message hook: an answer ends the message, nullopt passes it on.
  using Hook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

  explicit HeadlessWindow(int width = 414, int height = 326, DWORD style = WS_POPUP, DWORD exStyle = 0);
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;
  ~HeadlessWindow();

  [[nodiscard]] HWND hwnd() const noexcept { return window_; }
  [[nodiscard]] bool gdiplusStarted() const noexcept { return gdiplusToken_ != 0; }
  // Sees every message before the default handling (carried calls excepted).
  void SetHook(Hook hook) { hook_ = std::move(hook); }

  // Processes what is queued for this thread now.
  static void Pump();
  // Pumps until done() holds or the limit passes; the default leaves room for a busy machine.
  static bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 30000);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  ULONG_PTR gdiplusToken_ = 0;
  HWND window_ = nullptr;
  Hook hook_;
};

// A test fixture owning one headless window.
class HeadlessWindowTest : public ::testing::Test {
 protected:
  HeadlessWindow window_;
};

}  // namespace tandrel::testsupport

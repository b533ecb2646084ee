// Small test-only control class and a host fixture for the control base, the
// host window and host painting tests.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dui/core/control.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "tests/support/headless_window.h"

namespace tandrel::testing {

// Shared record of what happened, in order ("name:code" or callback names).
using Journal = std::vector<std::string>;

class Probe : public ExControl {
 public:
  Probe(std::string name, Journal* journal) : name_(std::move(name)), journal_(journal) {}

  // Answer for a code; -1 when absent. May be replaced per test.
  std::function<LRESULT(UINT code, WPARAM wparam, LPARAM lparam)> answer;
  Argb fill = 0xFFFF0000;  // painted on WM_PAINT
  DWORD lastThread = 0;
  bool recordMouseMoves = false;
  std::vector<UINT> codes;
  std::vector<MouseInput> mice;  // the decoded record of every mouse event

  LRESULT HandleEvent(const ControlEvent& event) override {
    const UINT code = event.code;
    if (event.mouse) mice.push_back(*event.mouse);
    lastThread = GetCurrentThreadId();
    codes.push_back(code);
    if (journal_ != nullptr && (code != WM_MOUSEMOVE || recordMouseMoves) && code != WM_PAINT &&
        code != WM_CREATE && code != EXM_QUERYDIMMED && code != EXM_QUERYFOCUS) {
      journal_->push_back(name_ + ":" + std::to_string(code));
    }
    if (code == WM_PAINT && Graphics() != nullptr) gdip::Clear(Graphics(), fill);
    if (answer) return answer(code, event.wparam, event.lparam);
    return -1;
  }

  [[nodiscard]] bool Got(UINT code) const {
    for (UINT c : codes) {
      if (c == code) return true;
    }
    return false;
  }

  const std::string& name() const { return name_; }

 private:
  std::string name_;
  Journal* journal_;
};

// A hidden host window: border style 1 (no frame, no clip), a plain green
// background, no caption elements, no dragging, not layered.
class HostFixture : public ::testing::Test {
 protected:
  static constexpr COLORREF kGreen = 0x00FF00;
  static constexpr Argb kBackground = 0xFF00FF00;

  void SetUp() override {
    ASSERT_TRUE(StartToolkit());
    // Border style 1 draws no background of its own: paint a known one.
    host.SetBackgroundPainter([](HWND, Gdiplus::GpGraphics* graphics, int, int) {
      gdip::Clear(graphics, kBackground);
    });
    ASSERT_TRUE(host.AttachWindow(window.hwnd(), Options()));
  }

  virtual AttachOptions Options() {
    AttachOptions options;
    options.background = kGreen;
    options.style = CaptionStyle::kNone;
    options.borderStyle = 1;
    options.dragAnywhere = 0;
    options.resizable = 0;
    return options;
  }

  std::unique_ptr<Probe> Make(const std::string& name, Rect bounds, ControlParent parent = nullptr,
                              std::optional<int> focusable = std::nullopt,
                              ControlKind kind = ControlKind::kButton) {
    auto probe = std::make_unique<Probe>(name, &journal);
    if (parent.window == nullptr && parent.control == nullptr) parent = window.hwnd();
    probe->Attach(parent, {.bounds = bounds, .kind = kind, .focusable = focusable});
    return probe;
  }

  static LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }
  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) {
    return SendMessageW(window.hwnd(), message, wparam, lparam);
  }
  static void Pump() { testsupport::HeadlessWindow::Pump(); }

  Journal journal;  // outlives the host: controls it owns write to it when destroyed
  testsupport::HeadlessWindow window{200, 150};
  ExHost host;
};

// Channel helpers of a 0xAARRGGBB pixel.
inline int Alpha(std::uint32_t p) { return static_cast<int>(p >> 24); }
inline int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }

}  // namespace tandrel::testing

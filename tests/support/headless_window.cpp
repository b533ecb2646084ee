/*
 * Creates one hidden window per object, on a window class registered once per process, and keeps
 * GDI+ started for the object's lifetime. The constructor passes `this` through CreateWindowExW.
 * Procedure stores it at WM_NCCREATE and uses it later to reach the hook. Procedure also clears
 * window_ at WM_NCDESTROY, so the destructor does not destroy the window a second time. Pump and
 * PumpUntil are static and serve the whole thread's queue, not only this window.
 */
#include "tests/support/headless_window.h"

#include <gdiplus.h>

#include "dui/core/window_services.h"

namespace tandrel::testsupport {

namespace {

constexpr wchar_t kClassName[] = L"TandrelHeadlessTestWindow";

ATOM RegisterOnce(WNDPROC procedure) {
  // The static is initialized only once, so the procedure of the first call is the one registered
  // and later windows reuse the class.
  static const ATOM atom = [procedure] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    return ::RegisterClassExW(&wc);
  }();
  return atom;
}

}  // namespace

HeadlessWindow::HeadlessWindow(int width, int height, DWORD style, DWORD exStyle) {
  Gdiplus::GdiplusStartupInput input;
  // A failed start leaves the token at 0, so gdiplusStarted reports false and the destructor skips
  // GdiplusShutdown.
  if (Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) != Gdiplus::Ok) gdiplusToken_ = 0;
  RegisterOnce(&HeadlessWindow::Procedure);
  // Never shown: WS_VISIBLE is left out and nothing calls ShowWindow.
  window_ = ::CreateWindowExW(exStyle, kClassName, L"Tandrel test", style & ~WS_VISIBLE, 0, 0, width, height, nullptr,
                              nullptr, ::GetModuleHandleW(nullptr), this);
  EXPECT_NE(window_, nullptr) << "the headless test window could not be created";
}

HeadlessWindow::~HeadlessWindow() {
  if (window_ && ::IsWindow(window_)) ::DestroyWindow(window_);
  // Messages posted while the window is destroyed are delivered here, before GDI+ is shut down.
  Pump();
  if (gdiplusToken_) Gdiplus::GdiplusShutdown(gdiplusToken_);
}

void HeadlessWindow::Pump() { ProcessPendingMessages(); }

bool HeadlessWindow::PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
  return tandrel::PumpUntil(done, limitMs);
}

LRESULT CALLBACK HeadlessWindow::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages that arrive before WM_NCCREATE find GWLP_USERDATA still 0, so self is null for them
  // and no hook runs.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // A call answered by HandleCarriedCall returns before the hook is consulted, so the hook never
  // sees it.
  if (LRESULT result = 0; HandleCarriedCall(window, message, wparam, lparam, result)) return result;
  auto* self = reinterpret_cast<HeadlessWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && self->hook_) {
    if (auto answer = self->hook_(window, message, wparam, lparam)) return *answer;
  }
  if (message == WM_NCDESTROY && self) self->window_ = nullptr;
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tandrel::testsupport

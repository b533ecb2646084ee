/*
 * Carries calls onto a window's thread through one registered message, and wraps the Win32 calls
 * the toolkit needs. Send passes a pointer to a record on the caller's stack and gets the result
 * back once the window's thread has run the call. Post queues the call per window under a lock and
 * posts a message telling the window's thread to run the oldest queued call. Both work only when
 * the window's procedure passes its messages to HandleCarriedCall, which also drops a window's
 * queue on WM_NCDESTROY. The rest are thin wrappers over message pumping, properties, timers,
 * input state, system metrics, layered pushes, regions and DWM blur.
 */
#include "dui/core/window_services.h"

#include <dwmapi.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <unordered_map>
#include <utility>

#include "base/mutex.h"
#include "base/window_thread.h"

namespace tandrel {

namespace {

// wparam of the carriage message.
constexpr WPARAM kSent = 0;
constexpr WPARAM kPosted = 1;

// Lives on the sender's stack. SendMessageW returns only after the window's thread has handled the
// message, so the handler may write into it.
struct SentRecord {
  const WindowThreadCarriage::SentCall* call;
  LRESULT result = 0;
  bool ran = false;
};

// Posted calls wait here, not in the message, so none leaks when its window
// dies with calls still queued. Pushing and posting happen under one lock,
// so the queue's order is the order of the messages.
struct PostedQueues {
  Mutex lock;
  // An entry is erased once its queue empties or its window gets WM_NCDESTROY.
  std::unordered_map<HWND, std::deque<WindowThreadCarriage::PostedCall>> byWindow TANDREL_GUARDED_BY(lock);
};

PostedQueues& Queues() {
  static PostedQueues queues;
  return queues;
}

}  // namespace

UINT WindowThreadCarriage::Message() noexcept {
  // Registered once per process; every process registering this string gets the same message
  // number.
  static const UINT message = ::RegisterWindowMessageW(L"Tandrel.WindowThreadCall");
  return message;
}

std::optional<LRESULT> WindowThreadCarriage::Send(HWND window, const SentCall& call) {
  // An empty call, or a window that no longer exists, returns nullopt without sending.
  if (!call || !::IsWindow(window)) return std::nullopt;
  SentRecord record{&call};
  ::SendMessageW(window, Message(), kSent, reinterpret_cast<LPARAM>(&record));
  // ran stays false when the window's procedure did not hand the message to HandleCarriedCall, or
  // when the send failed.
  if (!record.ran) return std::nullopt;
  return record.result;
}

bool WindowThreadCarriage::Post(HWND window, PostedCall call) {
  if (!call || !::IsWindow(window)) return false;
  PostedQueues& queues = Queues();
  MutexLock guard(queues.lock);
  // Creates an empty queue for a window seen for the first time.
  auto& queue = queues.byWindow[window];
  queue.push_back(std::move(call));
  if (!::PostMessageW(window, Message(), kPosted, 0)) {
    // The post failed: the call is taken back, and the entry is removed if that leaves it empty.
    queue.pop_back();
    if (queue.empty()) queues.byWindow.erase(window);
    return false;
  }
  return true;
}

std::size_t WindowThreadCarriage::PendingCount(HWND window) {
  PostedQueues& queues = Queues();
  MutexLock guard(queues.lock);
  const auto found = queues.byWindow.find(window);
  return found == queues.byWindow.end() ? 0 : found->second.size();
}

bool HandleCarriedCall(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  TANDREL_EXPECT_WINDOW_THREAD(window);
  // A dying window's queued calls are destroyed unrun; false reports the message as not consumed.
  if (message == WM_NCDESTROY) {
    PostedQueues& queues = Queues();
    MutexLock guard(queues.lock);
    queues.byWindow.erase(window);
    return false;
  }
  if (message != WindowThreadCarriage::Message()) return false;
  result = 0;
  if (wparam == kSent) {
    auto* record = reinterpret_cast<SentRecord*>(lparam);
    if (record && record->call) {
      record->result = (*record->call)();
      record->ran = true;
      result = record->result;
    }
    return true;
  }
  if (wparam == kPosted) {
    // The call is moved out under the lock and run after the lock is released, so the call may
    // itself use Post or PendingCount.
    WindowThreadCarriage::PostedCall call;
    {
      PostedQueues& queues = Queues();
      MutexLock guard(queues.lock);
      const auto found = queues.byWindow.find(window);
      // A message whose queue is already gone runs nothing but is still consumed.
      if (found != queues.byWindow.end()) {
        call = std::move(found->second.front());
        found->second.pop_front();
        if (found->second.empty()) queues.byWindow.erase(found);
      }
    }
    if (call) call();
    return true;
  }
  // Any other wparam leaves the message unconsumed.
  return false;
}

WNDPROC ReplaceWindowProc(HWND window, WNDPROC procedure) noexcept {
  return reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void ProcessPendingMessages() noexcept {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit request for the loop that owns it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

int RunMessageLoop() noexcept {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // After GetMessageW returns 0, this is WM_QUIT's exit code.
  return static_cast<int>(msg.wParam);
}

bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
  const ULONGLONG deadline = ::GetTickCount64() + limitMs;
  for (;;) {
    ProcessPendingMessages();
    if (done()) return true;
    const ULONGLONG now = ::GetTickCount64();
    // Each wait below lasts at most 10 ms, so done is checked again at least that often until the
    // deadline.
    if (now >= deadline) return false;
    // Wakes on any input or message; the limit is only an upper bound.
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10)),
                                  QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

bool SetWindowProperty(HWND window, const wchar_t* name, std::intptr_t value) noexcept {
  return ::SetPropW(window, name, reinterpret_cast<HANDLE>(value)) != FALSE;
}

std::intptr_t GetWindowProperty(HWND window, const wchar_t* name) noexcept {
  return reinterpret_cast<std::intptr_t>(::GetPropW(window, name));
}

std::intptr_t RemoveWindowProperty(HWND window, const wchar_t* name) noexcept {
  return reinterpret_cast<std::intptr_t>(::RemovePropW(window, name));
}

WindowTimer::WindowTimer(HWND window, UINT_PTR id, UINT intervalMs, TIMERPROC procedure) noexcept {
  // A thread timer is known by the identifier the system chose.
  if (const UINT_PTR made = ::SetTimer(window, id, intervalMs, procedure)) {
    reset(handle_traits::TimerId{window, window ? id : made});
  }
}

bool TrackMouseLeave(HWND window) noexcept {
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof(track);
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = window;
  return ::TrackMouseEvent(&track) != FALSE;
}

POINT CursorInClient(HWND window) noexcept {
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(window, &point);
  return point;
}

// GetKeyState sets the high bit for a key that is down, which makes the SHORT negative.
bool KeyIsDown(int virtualKey) noexcept { return ::GetKeyState(virtualKey) < 0; }

RECT WorkArea() noexcept {
  RECT area{};
  // If the query fails, the primary screen's full size from (0, 0) is used.
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
    area.right = ::GetSystemMetrics(SM_CXSCREEN);
    area.bottom = ::GetSystemMetrics(SM_CYSCREEN);
  }
  return area;
}

std::optional<NONCLIENTMETRICSW> NonClientMetrics() noexcept {
  // The record without iPaddedBorderWidth: accepted by every Windows version.
  constexpr UINT kSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = kSize;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kSize, &metrics, 0)) return std::nullopt;
  return metrics;
}

DWORD WindowsMajorVersion() noexcept {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
    // Through void* so the cast between function pointer types stays quiet.
    void* entry = reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion"));
    // RtlGetVersion returns 0 on success and reports the real version regardless of the program's
    // compatibility manifest, unlike GetVersion.
    if (auto fn = reinterpret_cast<RtlGetVersionFn>(entry); fn && fn(&info) == 0) return info.dwMajorVersion;
  }
  // Fallback: the major version is the low byte of GetVersion's low word.
  return LOBYTE(LOWORD(::GetVersion()));
}

bool PushLayered(HWND window, HDC image, SIZE size, BYTE constantAlpha) noexcept {
  BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
  POINT origin{0, 0};
  // Pushes the whole image from (0, 0), combining its per-pixel alpha with the constant alpha.
  return ::UpdateLayeredWindow(window, nullptr, nullptr, &size, image, &origin, 0, &blend, ULW_ALPHA) != FALSE;
}

bool BlendOnto(HDC target, const RECT& to, HDC source, POINT from, BYTE constantAlpha, bool perPixelAlpha) noexcept {
  BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, static_cast<BYTE>(perPixelAlpha ? AC_SRC_ALPHA : 0)};
  const int w = to.right - to.left;
  const int h = to.bottom - to.top;
  // Source and target share one size, so nothing is stretched.
  return ::GdiAlphaBlend(target, to.left, to.top, w, h, source, from.x, from.y, w, h, blend) != FALSE;
}

bool SetWindowRegion(HWND window, GdiRegion region, bool redraw) noexcept {
  // On success the system owns the region; on failure it is still ours to delete.
  if (!::SetWindowRgn(window, region.get(), redraw)) return false;
  (void)region.release();
  return true;
}

bool BlurBehind(HWND window, HRGN region, bool enable) noexcept {
  BOOL composition = FALSE;
  // Without desktop composition, or when the query fails, nothing is tried and false is returned.
  if (FAILED(::DwmIsCompositionEnabled(&composition)) || !composition) return false;
  DWM_BLURBEHIND blur{};
  blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
  blur.fEnable = enable;
  blur.hRgnBlur = region;
  return SUCCEEDED(::DwmEnableBlurBehindWindow(window, &blur));
}

}  // namespace tandrel

#include "dui/core/toolkit_window.h"

#include "dui/core/dpi_scale.h"

#include "dui/core/control.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

constexpr int kDefaultWidth = 380;
constexpr int kDefaultHeight = 250;
constexpr DWORD kDefaultStyle =
    WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

HICON WindowIcon(HWND window, WPARAM which, int classIndex) {
  auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, classIndex));
  return icon;
}

}  // namespace

HWND CreateToolkitWindow(HWND owner, const std::wstring& title,
                         const ToolkitWindowOptions& o) {
  // The size is logical: the window gets the device pixels of the system's DPI.
  // Placed: the DPI of the monitor there; else the owner's (or the system's).
  const DpiScale scale = o.x && o.y ? DpiScale(QueryPointDpi(POINT{*o.x, *o.y})) : ScaleForWindow(owner);
  const int width = scale.ToDevice(o.width.value_or(kDefaultWidth));
  const int height = scale.ToDevice(o.height.value_or(kDefaultHeight));
  // Centred in the work area, which need not start at 0.
  const RECT work = WorkArea();
  const int x = o.x.value_or(work.left + (work.right - work.left - width) / 2);
  const int y = o.y.value_or(work.top + (work.bottom - work.top - height) / 2);
  const std::wstring className = o.className.value_or(kToolkitClassName);
  HWND window = CreateWindowExW(o.exStyle.value_or(0), className.c_str(), title.c_str(),
                                o.style.value_or(kDefaultStyle), x, y, width, height, owner,
                                nullptr, ToolkitInstance(), nullptr);
  if (window == nullptr) return nullptr;
  // The icons are shared (class or resource icons): the window only refers to them.
  SendMessageW(window, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(WindowIcon(window, ICON_SMALL, GCLP_HICONSM)));
  SendMessageW(window, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(WindowIcon(window, ICON_BIG, GCLP_HICON)));
  if (o.show.value_or(false)) {
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  return window;
}

ExControl* ControlAtPoint(HWND window, std::optional<POINT> screenPoint) {
  ExHost* host = ExHost::FromWindow(window);
  if (host == nullptr) return nullptr;
  POINT point{};
  if (screenPoint) {
    point = *screenPoint;
  } else if (!GetCursorPos(&point)) {
    return nullptr;
  }
  RECT rect{};
  GetWindowRect(window, &rect);
  return host->HitTest(static_cast<float>(point.x - rect.left),
                       static_cast<float>(point.y - rect.top));
}

}  // namespace tandrel

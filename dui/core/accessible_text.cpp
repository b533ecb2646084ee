/*
 * Turns "&" captions into accessible names and Alt shortcuts, maps logical client rectangles and
 * points to and from screen device pixels through the window's DpiScale, and renders a scroll
 * position as a rounded percentage; each function stands alone and keeps no state.
 */
#include "dui/core/accessible_text.h"

#include "dui/core/access_key.h"

namespace tandrel {

// "&Save" gives "Save" and "A&&B" gives "A&B"; a lone "&" at the very end has no follower and is
// kept.
std::wstring AccessibleNameOfCaption(std::wstring_view caption) {
  std::wstring name;
  name.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&' && i + 1 < caption.size()) ++i;  // the marker goes, "&&" keeps one
    name.push_back(caption[i]);
  }
  return name;
}

std::wstring AccessibleShortcutOfCaption(std::wstring_view caption) {
  wchar_t key = AccessKeyOf(caption);
  if (key == L'\0') return {};
  ::CharUpperBuffW(&key, 1);
  return std::wstring(L"Alt+") + key;
}

std::optional<AccessibleBounds> ScreenBoundsOf(HWND window, const Rect& client, const DpiScale& scale) {
  POINT origin{0, 0};
  // Converting the client origin (0,0) gives the client area's top-left on the screen, which
  // offsets the scaled rectangle.
  if (!window || !::IsWindow(window) || !::ClientToScreen(window, &origin)) return std::nullopt;
  const RECT device = scale.ToDevice(client);
  return AccessibleBounds{origin.x + device.left, origin.y + device.top, device.right - device.left,
                          device.bottom - device.top};
}

std::optional<LogicalPoint> ClientPointOf(HWND window, POINT screen, const DpiScale& scale) {
  if (!window || !::ScreenToClient(window, &screen)) return std::nullopt;
  // Where the mouse at that point would land, so both hit tests agree.
  const POINT logical = scale.LogicalPointOf(screen);
  return LogicalPoint{static_cast<float>(logical.x), static_cast<float>(logical.y)};
}

std::wstring ScrollPercentValue(int position, int minimum, int maximum) {
  if (maximum <= minimum) return L"0";
  const long long offset = static_cast<long long>(position) - minimum;
  const long long range = static_cast<long long>(maximum) - minimum;
  // Rounds half up in 64 bits so offset * 100 cannot overflow: position 1 of 0..3 gives (100 + 1)
  // / 3 = 33, position 2 gives 67; positions outside the range are clamped to 0..100.
  long long percent = (offset * 100 + range / 2) / range;
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  return std::to_wstring(percent);
}

}  // namespace tandrel

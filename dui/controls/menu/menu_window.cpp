#include "dui/controls/menu/menu_window_p.h"

#include <cstdint>

#include "dui/controls/menu/menu_item_p.h"
#include "dui/core/accessible_events.h"
#include "dui/core/control.h"
#include "dui/core/control_word.h"
#include "dui/core/host.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

HWND WindowProperty(HWND window, const wchar_t* name) noexcept {
  return reinterpret_cast<HWND>(GetWindowProperty(window, name));
}

// An item the keyboard can land on: shown, enabled, not a separator.
bool Choosable(ExControl* control) {
  auto* item = dynamic_cast<ExMenuItem*>(control);
  if (item == nullptr) return false;
  const ControlView v = control->View();
  return v.visible != 0 && v.disabled == 0 && item->Item().type != MenuItemKind::kSeparator;
}

// The item the keyboard works on: the one it chose, else the one under the mouse.
ExControl* CurrentItem(const ExHost& host) {
  return host.Focus() != nullptr ? host.Focus() : host.Hover();
}

// Moves the highlight to the next (or previous) choosable item, wrapping;
// from none, Down starts at the top and Up at the bottom.
void MoveHighlight(ExHost& host, bool backward, bool fromEnd) {
  ExControl* current = fromEnd ? nullptr : CurrentItem(host);
  auto step = [&](ExControl* c) {
    ExControl* next = c == nullptr ? nullptr : (backward ? c->Previous() : c->Next());
    return next != nullptr ? next : (backward ? host.LastTopLevel() : host.FirstTopLevel());
  };
  ExControl* first = step(current);
  ExControl* target = nullptr;
  for (ExControl* c = first; c != nullptr;) {
    if (Choosable(c)) {
      target = c;
      break;
    }
    c = step(c);
    if (c == first) break;
  }
  if (target == nullptr) return;
  if (ExControl* hover = host.Hover(); hover != nullptr && hover != target) {
    // One highlight: the mouse's goes where the keyboard's comes.
    host.SetHover(nullptr);
    DispatchEvent(hover, EXM_MOUSELEAVE, 0, 0);
  }
  host.FocusControl(target, true);
}

// Arrows, Home, End, Enter and Space in a popup; true when the key was used.
bool MenuKey(HWND window, WPARAM key) {
  ExHost* host = ExHost::FromWindow(window);
  if (host == nullptr) return false;
  switch (key) {
    case VK_DOWN:
    case VK_UP:
      MoveHighlight(*host, key == VK_UP, false);
      return true;
    case VK_HOME:
    case VK_END:
      MoveHighlight(*host, key == VK_END, true);
      return true;
    case VK_RETURN:
    case VK_SPACE:
    case VK_RIGHT: {
      ExControl* item = CurrentItem(*host);
      if (item == nullptr || !Choosable(item)) return key != VK_RIGHT;
      auto* menuItem = static_cast<ExMenuItem*>(item);
      // Right only opens a submenu; Enter and Space choose any item.
      if (key == VK_RIGHT && menuItem->Item().type != MenuItemKind::kSubmenu) return true;
      DispatchEvent(item, EXM_CLICK, 0, 0);
      return true;
    }
    case VK_TAB:
      return true;  // a menu has no tab stops
    case VK_LEFT:
      // Back to the parent menu; the root menu stays.
      if (MenuRoot(window) != window) PostMessageW(window, WM_CLOSE, 0, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsMenuPopup(HWND window) noexcept {
  return window != nullptr && GetWindowProperty(window, kMenuFlagsProperty) == 1;
}

HWND MenuRoot(HWND popup) noexcept { return WindowProperty(popup, kMenuRootProperty); }

HWND MenuOwner(HWND popup) noexcept {
  HWND root = MenuRoot(popup);
  return root != nullptr ? GetWindow(root, GW_OWNER) : nullptr;
}

ExControl* MenuEventControl(HWND root) noexcept {
  return ControlFromWord(static_cast<std::uintptr_t>(GetWindowProperty(root, kMenuEventProperty)));
}

HWND OpenSubmenu(HWND popup) noexcept {
  HWND sub = WindowProperty(popup, kMenuSubProperty);
  return sub != nullptr && IsWindow(sub) ? sub : nullptr;
}

ExControl* ActiveSubmenuItem(HWND popup) noexcept {
  return ControlFromWord(static_cast<std::uintptr_t>(GetWindowProperty(popup, kMenuActiveProperty)));
}

void SetOpenSubmenu(HWND popup, HWND submenu) noexcept {
  if (submenu == nullptr) {
    RemoveWindowProperty(popup, kMenuSubProperty);
  } else {
    SetWindowProperty(popup, kMenuSubProperty, reinterpret_cast<std::intptr_t>(submenu));
  }
}

void SetActiveSubmenuItem(HWND popup, ExControl* item) noexcept {
  SetWindowProperty(popup, kMenuActiveProperty, ControlWord<std::intptr_t>(item));
}

void RemoveMenuProperties(HWND popup) noexcept {
  for (const wchar_t* name : {kMenuFlagsProperty, kMenuRootProperty, kMenuEventProperty,
                              kMenuSubProperty, kMenuActiveProperty, kMenuColorProperty}) {
    RemoveWindowProperty(popup, name);
  }
}

COLORREF MenuOwnerBackground(HWND popup) noexcept {
  ExHost* host = ExHost::FromWindow(MenuOwner(popup));
  return host != nullptr ? host->BackgroundColor() : 0;
}

COLORREF MenuColorOf(HWND popup) noexcept {
  const auto colour = static_cast<Argb>(GetWindowProperty(popup, kMenuColorProperty));
  return colour != 0 ? RgbFromArgb(colour) : MenuOwnerBackground(popup);
}

void HighlightFirstItem(HWND popup) {
  if (ExHost* host = ExHost::FromWindow(popup)) MoveHighlight(*host, false, true);
}

LRESULT MenuHook(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!IsMenuPopup(window)) return -1;
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        // Another popup of the same chain taking the activation keeps it open.
        HWND root = MenuRoot(window);
        HWND next = reinterpret_cast<HWND>(lparam);
        if (next == nullptr || MenuRoot(next) != root) PostMessageW(root, WM_CLOSE, 0, 0);
      }
      break;
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
      }
      if (MenuKey(window, wparam)) return 0;
      SendMessageW(window, WM_SYSCHAR, wparam, lparam);
      break;
    case WM_DESTROY:
      if (ExHost* host = ExHost::FromWindow(window)) {
        NotifyAccessibleEvent(AccessibleEvent::kMenuPopupEnd, host->AccessibleRoot());
      }
      RemoveMenuProperties(window);
      break;
    default:
      break;
  }
  return -1;
}

void PaintMenuBackground(HWND window, Gdiplus::GpGraphics* graphics, int width, int height) {
  gdip::Clear(graphics, 0);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  Rect panel{6, 6, w - 12, h - 12};
  if (PathHandle path = RoundedPath(panel, 4)) {
    SolidBrushHandle white = gdip::CreateSolidBrush(ArgbFromRgb(0xFFFFFF, 234));
    gdip::FillPath(graphics, white.get(), path.get());
  }
  // The border, then a shadow fading outwards a pixel at a time.
  struct Ring {
    float d;
    int alpha;
  };
  constexpr Ring kRings[] = {{4, 125}, {7, 35}, {10, 15}, {13, 5}};
  Rect ring = panel;
  for (const Ring& r : kRings) {
    DrawRoundedOutline(graphics, ring, r.d, ArgbFromRgb(0, r.alpha));
    InflateRect(ring, -1, -1, 2, 2);
  }
  const COLORREF colour = MenuColorOf(window);
  const Rect column{8, 8, 24, h - 16};
  if (PathHandle path = RoundedPath(column, 3)) {
    SolidBrushHandle fill = gdip::CreateSolidBrush(ArgbFromRgb(colour, 102));
    gdip::FillPath(graphics, fill.get(), path.get());
  }
  DrawRoundedOutline(graphics, column, 3, ArgbFromRgb(colour, 51));
}

}  // namespace tandrel

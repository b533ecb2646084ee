#include "dui/controls/menu/menu_window_p.h"

#include <cstdint>

#include "dui/core/accessible_events.h"
#include "dui/core/control.h"
#include "dui/core/host.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

HWND WindowProperty(HWND window, const wchar_t* name) noexcept {
  return reinterpret_cast<HWND>(GetWindowProperty(window, name));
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
  return reinterpret_cast<ExControl*>(GetWindowProperty(root, kMenuEventProperty));
}

HWND OpenSubmenu(HWND popup) noexcept {
  HWND sub = WindowProperty(popup, kMenuSubProperty);
  return sub != nullptr && IsWindow(sub) ? sub : nullptr;
}

ExControl* ActiveSubmenuItem(HWND popup) noexcept {
  return reinterpret_cast<ExControl*>(GetWindowProperty(popup, kMenuActiveProperty));
}

void SetOpenSubmenu(HWND popup, HWND submenu) noexcept {
  if (submenu == nullptr) {
    RemoveWindowProperty(popup, kMenuSubProperty);
  } else {
    SetWindowProperty(popup, kMenuSubProperty, reinterpret_cast<std::intptr_t>(submenu));
  }
}

void SetActiveSubmenuItem(HWND popup, ExControl* item) noexcept {
  SetWindowProperty(popup, kMenuActiveProperty, reinterpret_cast<std::intptr_t>(item));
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
      } else {
        SendMessageW(window, WM_SYSCHAR, wparam, lparam);
      }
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

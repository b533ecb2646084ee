#include "dui/controls/menu/menu_popup_p.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "dui/core/accessible_events.h"
#include "dui/core/control.h"
#include "dui/core/control_word.h"
#include "dui/core/drawing.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/controls/menu/menu.h"
#include "dui/controls/menu/menu_item_p.h"
#include "dui/controls/menu/menu_layout_p.h"
#include "dui/controls/menu/menu_window_p.h"
#include "dui/core/toolkit.h"
#include "dui/core/toolkit_window.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

constexpr wchar_t kPopupTitle[] = L"Ex_ZizivuDE_Menu";
constexpr int kPopupAlpha = 240;
constexpr int kNoFrame = 1;
// Style bits a popup never keeps (the system menu among them).
constexpr LONG kDroppedStyle = 0x804B0;
// How long a submenu takes to unroll.
constexpr int kSubmenuWipeMs = 100;

// The width of a text in the screen's default font.
int ScreenTextWidth(std::wstring_view text) {
  WindowDc screen(nullptr);
  SIZE size{};
  if (!screen || !GetTextExtentPoint32W(screen.get(), text.data(), static_cast<int>(text.size()),
                                        &size)) {
    return 0;
  }
  // The screen font is sized in device pixels; menus lay out in logical ones.
  const DpiScale scale = ScaleForWindow(nullptr);
  return scale.IsIdentity() ? size.cx : static_cast<int>(std::ceil(scale.ToLogical(size.cx)));
}


// Where and how one popup opens.
struct Opening {
  HWND owner = nullptr;
  POINT at{};
  MenuSize size;
  bool positioned = true;
  bool opensLeft = false;
  bool byKeyboard = false;  // the first choosable item starts highlighted
};

// Everything made for one showing, freed when its loop ends: the window goes
// first (its host detaches and destroys the item controls), then the
// controls' objects, then the host.
struct Popup {
  std::unique_ptr<ExHost> host;
  std::vector<std::unique_ptr<ExControl>> items;
  OwnedWindow window;
};

void MarkChain(HWND popup, const Opening& opening, const ExMenu& menu) {
  SetWindowProperty(popup, kMenuFlagsProperty, 1);
  if (opening.positioned) {
    SetWindowProperty(popup, kMenuRootProperty, reinterpret_cast<std::intptr_t>(popup));
    if (opening.owner != nullptr && opening.byKeyboard) {
      // From the keyboard the focus stays where it is, and commands go there.
      const ExHost* host = ExHost::FromWindow(opening.owner);
      ExControl* focus = host != nullptr ? host->Focus() : nullptr;
      SetWindowProperty(popup, kMenuEventProperty, ControlWord<std::intptr_t>(focus));
    } else if (opening.owner != nullptr) {
      ExControl* under = ControlAtPoint(opening.owner);
      SetWindowProperty(popup, kMenuEventProperty, ControlWord<std::intptr_t>(under));
      // The control under the mouse takes the focus, so a command reaches it.
      SendMessageW(opening.owner, EXM_FOCUSCONTROL, ControlWord<WPARAM>(under), 0);
    }
  } else {
    SetWindowProperty(popup, kMenuRootProperty,
                      reinterpret_cast<std::intptr_t>(MenuRoot(opening.owner)));
    SetOpenSubmenu(opening.owner, popup);
  }
  SetWindowProperty(popup, kMenuColorProperty, static_cast<std::intptr_t>(menu.Color()));
}

bool AttachPopupHost(Popup& popup, const ExMenu& menu) {
  HWND window = popup.window.get();
  popup.host = std::make_unique<ExHost>();
  popup.host->SetBackgroundPainter(menu.Painter() ? menu.Painter() : PaintMenuBackground);
  AttachOptions options;
  options.background = RgbFromArgb(menu.Color());
  options.style = CaptionStyle::kNone;
  options.alpha = kPopupAlpha;
  options.borderStyle = kNoFrame;
  options.resizable = 0;
  options.dragAnywhere = 0;
  if (!popup.host->AttachWindow(window, options)) return false;
  popup.host->SetMessageHook(MenuHook);
  // Screen readers see a menu popup whose children are its items.
  popup.host->AccessibleRoot().SetRole(ROLE_SYSTEM_MENUPOPUP);
  SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~kDroppedStyle);
  return true;
}

void MakeItems(Popup& popup, const ExMenu& menu, int width) {
  const std::vector<MenuItem>& items = menu.Items();
  const std::vector<Rect> rects = MenuItemRects(items, width);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool visible = items[i].state != kMenuItemLeftOut;
    auto control = std::make_unique<ExMenuItem>();
    if (control->Create(popup.window.get(), static_cast<int>(rects[i].x),
                        static_cast<int>(rects[i].y), static_cast<int>(rects[i].width),
                        static_cast<int>(rects[i].height), items[i],
                        visible ? 1 : 0) == nullptr) {
      continue;
    }
    if (items[i].state == kMenuItemDisabled) control->Disabled(1);
    popup.items.push_back(std::move(control));
  }
}

// Dispatches the messages of every window of the thread until the popup is
// gone. A WM_QUIT ends the loop and is put back for the loop outside.
void RunModalLoop(HWND popup) {
  MSG message;
  while (IsWindow(popup)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Show(const ExMenu& menu, const Opening& opening) {
  Popup popup;
  ToolkitWindowOptions options;
  options.x = opening.at.x;
  options.y = opening.at.y;
  options.width = opening.size.width;
  options.height = opening.size.height;
  options.style = WS_POPUP;
  options.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  popup.window.reset(CreateToolkitWindow(opening.owner, kPopupTitle, options));
  HWND window = popup.window.get();
  if (window == nullptr) return;
  MarkChain(window, opening, menu);
  if (!AttachPopupHost(popup, menu)) {
    RemoveMenuProperties(window);
    return;
  }
  MakeItems(popup, menu, opening.size.width);
  if (opening.byKeyboard) HighlightFirstItem(window);
  if (menu.Callback()) menu.Callback()(window, opening.positioned);
  if (opening.positioned) {
    popup.host->ShowWindowEffect(WindowOpenEffect::kPlain);
  } else {
    // A submenu unrolls away from its parent and rolls back towards it.
    popup.host->ShowWindowEffect(
        opening.opensLeft ? WindowOpenEffect::kWipeRight : WindowOpenEffect::kWipeLeft, kSubmenuWipeMs);
    popup.host->CloseEffect(opening.opensLeft ? WindowCloseEffect::kToRight : WindowCloseEffect::kToLeft);
  }
  SetForegroundWindow(window);
  NotifyAccessibleEvent(AccessibleEvent::kMenuPopupStart, popup.host->AccessibleRoot());
  RunModalLoop(window);
}

MenuSize SizeOf(const ExMenu& menu) {
  return MeasureMenu(menu.Items(), menu.Width(), MenuTextWidth);
}

}  // namespace

void ShowMenuAt(const ExMenu& menu, HWND owner, std::optional<POINT> at, bool byKeyboard) {
  Opening opening;
  opening.owner = owner;
  opening.byKeyboard = byKeyboard;
  opening.size = SizeOf(menu);
  opening.positioned = true;
  if (at) {
    opening.at = *at;
  } else {
    POINT cursor{};
    GetCursorPos(&cursor);
    // Placed on the screen in the device pixels of the cursor's monitor.
    const DpiScale scale(QueryPointDpi(cursor));
    const POINT device = scale.ToDevice(LogicalPoint{static_cast<float>(opening.size.width),
                                                     static_cast<float>(opening.size.height)});
    opening.at = PlaceAtCursor(cursor, MenuSize{device.x, device.y}, WorkArea());
  }
  Show(menu, opening);
}

void ShowSubmenu(const ExMenu& menu, HWND ownerPopup) {
  ExHost* host = ExHost::FromWindow(ownerPopup);
  if (host == nullptr || host->Focus() == nullptr) return;
  RECT owner{};
  GetWindowRect(ownerPopup, &owner);
  Opening opening;
  opening.owner = ownerPopup;
  opening.size = SizeOf(menu);
  opening.positioned = false;
  // The owner's item and the new menu in device pixels, as the screen is.
  const DpiScale scale = host->Scale();
  const RECT item = scale.ToDevice(host->Focus()->Bounds());
  const POINT size = scale.ToDevice(LogicalPoint{static_cast<float>(opening.size.width),
                                                 static_cast<float>(opening.size.height)});
  const Rect itemRect = scale.IsIdentity() ? host->Focus()->Bounds()
                                           : Rect{static_cast<float>(item.left), static_cast<float>(item.top),
                                                  static_cast<float>(item.right - item.left),
                                                  static_cast<float>(item.bottom - item.top)};
  const SubmenuPlace place = PlaceSubmenu(owner, itemRect, MenuSize{size.x, size.y}, WorkArea());
  opening.at = place.at;
  opening.opensLeft = place.opensLeft;
  Show(menu, opening);
}

// The menu is sized by the screen font's extent, but its items draw in the
// toolkit's GDI+ font: the wider of the two, with the slack a renderer that
// draws wider than it measures needs, so every item's text shows whole.
int MenuTextWidth(std::wstring_view text) {
  int width = ScreenTextWidth(text);
  WindowDc screen(nullptr);
  GraphicsHandle graphics = screen ? gdip::GraphicsOnDc(screen.get()) : GraphicsHandle();
  if (graphics && DefaultFont() != nullptr) {
    const Gdiplus::RectF layout(0, 0, 4096, 64);
    if (auto box = gdip::MeasureString(graphics.get(), text, DefaultFont(), layout, nullptr)) {
      width = std::max(width, static_cast<int>(box->Width + 0.5f));
    }
  }
  return width + static_cast<int>(kCaptionDrawSlack);
}

}  // namespace tandrel

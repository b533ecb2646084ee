// ExMenu: the toolkit's popup menu. The object holds only its items and a few
// settings; showing it makes a popup window with a host of its own and one
// item control per item, and runs a modal loop until that window is gone.
// Submenus open as further popups the same way, their loops nested inside.
//
// Threads: a menu is used and shown on one window thread; its modal loop
// dispatches the messages of every window of that thread, so the rest of the
// interface stays live while a menu is open.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dui/core/drawing.h"
#include "dui/core/host_composer.h"
#include "dui/controls/menu/menu_item_record.h"

namespace tandrel {

// The optional fields of ExMenu::AddItem; what is not given stays as in MenuItem.
struct MenuItemOptions {
  std::vector<std::uint8_t> image;   // none
  ScaledImages scaledImages;         // none: `image` is resized at other DPIs
  int state = kMenuItemNormal;
  MenuItemKind type = MenuItemKind::kCommand;
  int commandFlag = 0;
  std::function<void()> routine;     // command item without the command flag
  WPARAM command = 0;                // command item with the command flag
  ExMenu* submenu = nullptr;         // submenu item
  Argb textColor = kMenuItemTextColor;
  int effect = 0;
  Argb effectColor = 0;
  Argb highlightColor = 0;

  // The usual kinds of item.
  static MenuItemOptions Routine(std::function<void()> routine) {
    MenuItemOptions o;
    o.routine = std::move(routine);
    return o;
  }
  static MenuItemOptions Command(WPARAM command) {
    MenuItemOptions o;
    o.commandFlag = 1;
    o.command = command;
    return o;
  }
  static MenuItemOptions Submenu(ExMenu& menu) {
    MenuItemOptions o;
    o.type = MenuItemKind::kSubmenu;
    o.submenu = &menu;
    return o;
  }
  static MenuItemOptions Separator() {
    MenuItemOptions o;
    o.type = MenuItemKind::kSeparator;
    return o;
  }
};

// Called with (popup window, positioned) once the items' controls exist,
// before the popup shows.
using PopupCallback = std::function<void(HWND popup, bool positioned)>;

class ExMenu {
 public:
  ExMenu() = default;

  // Shows the menu as a submenu of the owner popup, beside its focused item.
  // Nothing shows when that popup's host has no focused item.
  void Popup(HWND ownerPopup);
  // Shows the menu at the screen point, or at the cursor when both are 0 or
  // absent. Returns when the popup has closed.
  void PopupAt(HWND owner, std::optional<int> x = {}, std::optional<int> y = {});
  // Opened from the keyboard (Alt+Space, the menu key): at the screen point,
  // with its first choosable item highlighted, as the system's menus open.
  void PopupFromKeyboard(HWND owner, POINT at);

  // GBK text; "&" marks the access key.
  void AddItem(std::string_view text, MenuItemOptions options = {});
  // Index 1..count; false (and nothing) for another index.
  bool RemoveItem(int index);
  void ClearItems() noexcept { items_.clear(); }
  // Each gets or sets one field; an invalid index answers 0 or empty and changes nothing.
  int ItemState(int index, std::optional<int> state = {});
  std::string ItemText(int index, std::optional<std::string_view> gbkText = {});
  std::wstring ItemTextWide(int index, std::optional<std::wstring> text = {});
  // New image bytes drop the copies of the old image drawn for other DPIs.
  std::vector<std::uint8_t> ItemImage(int index, std::optional<std::vector<std::uint8_t>> bytes = {});
  // Stores the colour and gives it to every item without a highlight colour. 0 does nothing more.
  void MenuColor(Argb argb);
  [[nodiscard]] bool IsValidItem(int index) const noexcept;
  // 0 measures the width from the texts; 1..49 count as 50.
  void SetWidth(int width) noexcept { width_ = width; }
  [[nodiscard]] ExMenu* Self() noexcept { return this; }
  void SetPopupCallback(PopupCallback routine) { popupCallback_ = std::move(routine); }
  // The popup host's background painter; none: the default menu painter.
  void SetPainter(BackgroundPainter routine) { painter_ = std::move(routine); }

  [[nodiscard]] const std::vector<MenuItem>& Items() const noexcept { return items_; }
  [[nodiscard]] int Width() const noexcept { return width_; }
  [[nodiscard]] Argb Color() const noexcept { return color_; }
  [[nodiscard]] const PopupCallback& Callback() const noexcept { return popupCallback_; }
  [[nodiscard]] const BackgroundPainter& Painter() const noexcept { return painter_; }

 private:
  MenuItem* At(int index) noexcept;

  std::vector<MenuItem> items_;
  int width_ = 0;
  PopupCallback popupCallback_;
  BackgroundPainter painter_;
  Argb color_ = 0;
};

}  // namespace tandrel

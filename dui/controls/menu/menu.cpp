/*
 * Holds the menu's items and settings and passes showing to the popup routines, which read them
 * through the public getters. Item accessors take a 1-based index checked by IsValidItem; an
 * invalid index changes nothing and answers 0 or empty. Text is stored wide and converted from or
 * to GBK only at the boundary.
 */
#include "dui/controls/menu/menu.h"

#include <utility>

#include "base/text_conversion.h"
#include "dui/controls/menu/menu_popup_p.h"

namespace tandrel {

void ExMenu::Popup(HWND ownerPopup) { ShowSubmenu(*this, ownerPopup); }

// Absent coordinates count as 0, and only a point of (0, 0) leaves `at` empty, so ShowMenuAt
// places the menu at the cursor. (0, 300) still shows at x 0, and the point (0, 0) itself cannot
// be asked for.
void ExMenu::PopupAt(HWND owner, std::optional<int> x, std::optional<int> y) {
  const int px = x.value_or(0);
  const int py = y.value_or(0);
  std::optional<POINT> at;
  if (px != 0 || py != 0) at = POINT{px, py};
  ShowMenuAt(*this, owner, at);
}

void ExMenu::PopupFromKeyboard(HWND owner, POINT at) { ShowMenuAt(*this, owner, at, true); }

void ExMenu::AddItem(std::string_view text, MenuItemOptions o) {
  MenuItem item;
  // The wide text converted here is what the item control later paints and registers its access
  // key from.
  item.text = GbkToWide(text);
  item.image = std::move(o.image);
  item.scaledImages = std::move(o.scaledImages);
  item.state = o.state;
  item.type = o.type;
  item.commandFlag = o.commandFlag;
  item.routine = std::move(o.routine);
  item.command = o.command;
  item.submenu = o.submenu;
  item.textColor = o.textColor;
  item.effect = o.effect;
  item.effectColor = o.effectColor;
  item.highlightColor = o.highlightColor;
  items_.push_back(std::move(item));
}

bool ExMenu::IsValidItem(int index) const noexcept {
  // The sign is checked before the cast, so a negative index never becomes a huge size_t.
  return index >= 1 && static_cast<std::size_t>(index) <= items_.size();
}

MenuItem* ExMenu::At(int index) noexcept {
  // The pointer lasts only until items_ next grows or shrinks, because the vector may reallocate.
  return IsValidItem(index) ? &items_[static_cast<std::size_t>(index) - 1] : nullptr;
}

bool ExMenu::RemoveItem(int index) {
  if (!IsValidItem(index)) return false;
  // Later items move down by one, so the old index n+1 becomes n.
  items_.erase(items_.begin() + (index - 1));
  return true;
}

int ExMenu::ItemState(int index, std::optional<int> state) {
  MenuItem* item = At(index);
  if (item == nullptr) return 0;
  // The new state is written before the read, so a setter call returns the value it stored.
  if (state) item->state = *state;
  return item->state;
}

std::string ExMenu::ItemText(int index, std::optional<std::string_view> gbkText) {
  MenuItem* item = At(index);
  if (item == nullptr) return {};
  // The item text is replaced only when new text is given; either way the stored wide text is
  // converted back to GBK and returned.
  if (gbkText) item->text = GbkToWide(*gbkText);
  return WideToGbk(item->text);
}

std::wstring ExMenu::ItemTextWide(int index, std::optional<std::wstring> text) {
  MenuItem* item = At(index);
  if (item == nullptr) return {};
  if (text) item->text = std::move(*text);
  return item->text;
}

std::vector<std::uint8_t> ExMenu::ItemImage(int index,
                                            std::optional<std::vector<std::uint8_t>> bytes) {
  MenuItem* item = At(index);
  if (item == nullptr) return {};
  if (bytes) {
    item->image = std::move(*bytes);
    item->scaledImages.clear();  // copies of the image it replaces
  }
  return item->image;
}

void ExMenu::MenuColor(Argb argb) {
  color_ = argb;
  // color_ is kept even for 0 and later becomes the popup host's background. Only items present
  // now with no highlight colour take argb, so items added afterwards keep the colour from their
  // own options.
  if (argb == 0) return;
  for (MenuItem& item : items_) {
    if (item.highlightColor == 0) item.highlightColor = argb;
  }
}

}  // namespace tandrel

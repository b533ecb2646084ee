// ExMenuItem: one item of a popup menu, shown in the popup's own host. It
// draws its text, icon or tick and its highlight, gives its access key to the
// popup's host, runs its command when chosen, and opens and closes its
// submenu on hover (after 500 ms) and on click.
//
// Threads: it lives in a popup on the thread that shows the menu.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <optional>

#include "dui/core/control.h"
#include "dui/core/handles.h"
#include "dui/controls/menu/menu_item_record.h"
#include "dui/core/window_services.h"

namespace tandrel {

class ExMenuItem : public ExControl {
 public:
  // How long the mouse rests on an item before its submenu opens, and how
  // often a submenu is looked at again while the mouse is elsewhere.
  static constexpr UINT kOpenDelayMs = 500;
  static constexpr UINT kRecheckMs = 300;

  LRESULT HandleEvent(const ControlEvent& event) override;
  // Attaches to the popup (or under a control) with a copy of the item.
  ExControl* Create(ControlParent parent, int left, int top, int width, int height,
                    const MenuItem& item, std::optional<int> visible = {});
  // A copy of the item; a given one replaces it (no repaint).
  MenuItem Item(std::optional<MenuItem> item = {});
  // Opens this item's submenu, or closes another item's open submenu when the
  // mouse has left it; fromClick looks again at once instead of in 300 ms.
  void CheckSubmenu(bool fromClick);
  // A focused submenu item always looks highlighted.
  void Paint(bool highlighted);
  [[nodiscard]] bool Highlighted() const noexcept { return highlighted_; }

  // Accessible: a menu item (or separator) named by its caption, with its
  // access key as shortcut as for buttons; UNAVAILABLE when disabled,
  // CHECKED when ticked, HASPOPUP for a submenu, HOTTRACKED while
  // highlighted; its default action "Execute" posts the item its click,
  // which chooses it once the client's call has returned.
  [[nodiscard]] LONG AccRole() const override;
  [[nodiscard]] std::wstring AccName() const override;
  [[nodiscard]] std::wstring AccKeyboardShortcut() const override;
  [[nodiscard]] DWORD AccState() const override;
  [[nodiscard]] std::wstring AccDefaultAction() const override;
  bool DoAccDefaultAction() override;

 private:
  void Choose();
  void RestartTimer(UINT intervalMs);
  void PaintContent(Gdiplus::GpGraphics* graphics, float w, float h, bool highlighted);

  MenuItem item_;
  bool highlighted_ = false;
  StringFormatHandle format_;
  WindowTimer timer_;  // on the popup, identifier = this item's handle
};

}  // namespace tandrel

// A menu chain: a root popup with its submenu open, saved as it stands on the screen.
#include "tools/gallery/gallery.h"

#include <string>
#include <vector>

#include "dui/core/host.h"
#include "dui/controls/menu/menu.h"
#include "dui/core/window_services.h"

namespace tandrel::gallery {

namespace {

// SaveMenu and MenuStep share this state through menuShot. The popup callback fills popups in the
// order the menus report them, so index 0 is taken as the root and index 1 as the submenu. step
// advances at most once per timer tick.
struct MenuShot {
  ExMenu root;
  ExMenu sub;
  std::wstring path;
  std::vector<HWND> popups;
  int step = 0;
  bool saved = false;
};
// This is non-null only while SaveMenu's PopupAt runs. It then points at SaveMenu's local
// MenuShot, which the timer callback cannot be handed any other way.
MenuShot* menuShot = nullptr;

bool PopupShown(HWND popup) {
  ExHost* host = ExHost::FromWindow(popup);
  // A popup that is visible counts as not shown while its host reports Suspended or while no host
  // is found.
  return IsWindow(popup) && IsWindowVisible(popup) && host != nullptr && !host->Suspended();
}

ExControl* PopupItem(HWND popup, int index) {
  ExControl* item = ExHost::FromWindow(popup)->FirstTopLevel();
  while (item != nullptr && index-- > 0) item = item->Next();
  return item;
}

// Posts the mouse onto an item (and a click when asked), with the cursor there.
void PointAt(HWND popup, int index, bool click) {
  ExControl* item = PopupItem(popup, index);
  if (item == nullptr) return;
  RECT window{};
  GetWindowRect(popup, &window);
  const Rect b = item->Bounds();
  // This is the centre of the item in popup coordinates. For example, bounds at x 10 with width
  // 100 give 60.
  const int x = static_cast<int>(b.x + b.width / 2);
  const int y = static_cast<int>(b.y + b.height / 2);
  SetCursorPos(window.left + x, window.top + y);
  PostMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  if (click) {
    PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(popup, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
}

// The popups over a plain backdrop, where they stand on the screen.
bool SaveChain(const std::vector<HWND>& popups, const std::wstring& path) {
  constexpr int kMargin = 12;
  // all starts as an empty rectangle, which UnionRect ignores, so the first popup's rectangle
  // becomes the union.
  RECT all{};
  for (HWND popup : popups) {
    RECT r{};
    GetWindowRect(popup, &r);
    UnionRect(&all, &all, &r);
  }
  // The canvas is the union plus a 12-pixel margin on each side. For example, popups spanning
  // screen x 100 to 450 give w = 350 + 24 = 374.
  const int w = all.right - all.left + 2 * kMargin;
  const int h = all.bottom - all.top + 2 * kMargin;
  std::vector<std::uint32_t> canvas(static_cast<std::size_t>(w) * h, 0xFFE4EAF1);
  for (HWND popup : popups) {
    ExHost& host = *ExHost::FromWindow(popup);
    const std::vector<std::uint32_t> pixels = ComposedPixels(host);
    RECT r{};
    GetWindowRect(popup, &r);
    // A popup whose pixels came back empty is skipped, leaving the backdrop showing.
    for (int y = 0; y < host.DeviceHeight() && !pixels.empty(); ++y) {
      for (int x = 0; x < host.DeviceWidth(); ++x) {
        const std::uint32_t src = pixels[static_cast<std::size_t>(y) * host.DeviceWidth() + x];
        std::uint32_t& dst = canvas[static_cast<std::size_t>(y + r.top - all.top + kMargin) * w +
                                    (x + r.left - all.left + kMargin)];
        // Source over, premultiplied, channel by channel.
        const std::uint32_t keep = 255 - (src >> 24);
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const std::uint32_t c = ((src >> shift) & 0xFF) + ((dst >> shift) & 0xFF) * keep / 255;
          out |= (c > 255 ? 255 : c) << shift;
        }
        dst = out;
      }
    }
  }
  return SavePixels(canvas, w, h, path);
}

// Steps through the chain from a thread timer inside the menus' loops.
void CALLBACK MenuStep(HWND, UINT, UINT_PTR, DWORD) {
  MenuShot* shot = menuShot;
  // Ticks before the root popup is shown, and ticks after the save has cleared popups, return
  // without doing anything.
  if (shot == nullptr || shot->popups.empty() || !PopupShown(shot->popups[0])) return;
  HWND root = shot->popups[0];
  switch (shot->step) {
    case 0:
      // Index 4 is the fifth item added, counting the separator: More(&M).
      PointAt(root, 4, true);  // opens the submenu
      ++shot->step;
      break;
    case 1:
      // The step stays at 1 until the submenu has been recorded and is shown.
      if (shot->popups.size() < 2 || !PopupShown(shot->popups[1])) return;
      PointAt(shot->popups[1], 0, false);  // a highlighted entry
      ++shot->step;
      break;
    case 2:
      ++shot->step;  // let the highlight be painted
      break;
    default:
      // Clearing popups makes any later tick a no-op. WM_CLOSE on the root then lets PopupAt
      // return.
      shot->saved = SaveChain(shot->popups, shot->path);
      shot->popups.clear();
      PostMessageW(root, WM_CLOSE, 0, 0);
      break;
  }
}

}  // namespace

bool SaveMenu(HWND owner, const std::wstring& path) {
  MenuShot shot;
  shot.path = path;
  // Both menus append to the same list. The bool argument is ignored.
  auto track = [&shot](HWND popup, bool) { shot.popups.push_back(popup); };
  shot.root.SetPopupCallback(track);
  shot.sub.SetPopupCallback(track);
  MenuItemOptions open;
  open.image = IconBytes();
  shot.root.AddItem("Open(&O)", open);
  MenuItemOptions ticked;
  ticked.state = kMenuItemTicked;
  shot.root.AddItem("Always on top(&T)", ticked);
  MenuItemOptions disabled;
  disabled.state = kMenuItemDisabled;
  shot.root.AddItem("Disabled", disabled);
  shot.root.AddItem("", MenuItemOptions::Separator());
  shot.root.AddItem("More(&M)", MenuItemOptions::Submenu(shot.sub));
  shot.sub.AddItem("\xB8\xB4\xD6\xC6(&C)", MenuItemOptions::Command(67));  // "复制(&C)"
  shot.sub.AddItem("Settings");
  // menuShot is set before the popup opens so the first tick finds the state. It is reset
  // afterwards so no pointer to this stack object survives.
  menuShot = &shot;
  {
    // The timer has no window and an interval of 50 ms. Its block ends with PopupAt, so it is gone
    // before menuShot is reset.
    const WindowTimer steps(nullptr, 0, 50, &MenuStep);
    shot.root.PopupAt(owner, 40, 40);
  }
  menuShot = nullptr;
  // saved stays false unless MenuStep reached its last step.
  return shot.saved;
}

}  // namespace tandrel::gallery

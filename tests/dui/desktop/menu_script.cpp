/*
 * Runs a queue of test steps from a 15 ms thread timer, so the steps keep going while a popup
 * menu's modal loop owns the thread, and offers helpers that find this thread's menu popups and
 * post input at their items. The static timer callback reaches the script through the file-wide
 * current pointer, which the constructor sets and the destructor clears. Each tick takes steps
 * from the front until one is not done; past the deadline it records what it waited for and closes
 * every menu.
 */
#include "tests/dui/desktop/menu_script.h"

#include <utility>

#include "dui/core/host.h"
#include "dui/controls/menu/menu_window_p.h"

namespace tandrel::testing {

namespace {

MenuScript* current = nullptr;

constexpr UINT kTickMs = 15;

}  // namespace

MenuScript::MenuScript(DWORD limitMs) : deadline_(GetTickCount() + limitMs) {
  current = this;
  timer_ = WindowTimer(nullptr, 0, kTickMs, &MenuScript::Tick);
}

MenuScript::~MenuScript() {
  timer_.reset();
  current = nullptr;
}

MenuScript& MenuScript::Do(std::function<void()> action) {
  steps_.push_back(Step{[action = std::move(action)] {
                          action();
                          return true;
                        },
                        "an action"});
  return *this;
}

MenuScript& MenuScript::Until(std::function<bool()> done, std::string what) {
  steps_.push_back(Step{std::move(done), std::move(what)});
  return *this;
}

void CALLBACK MenuScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (current != nullptr) current->RunSteps();
}

void MenuScript::RunSteps() {
  // The signed difference survives the tick count wrapping: with deadline 0x10 and now 0xFFFFFFF0
  // it is -32, so the limit has not passed.
  if (static_cast<LONG>(GetTickCount() - deadline_) > 0) {
    // Only the first failure is kept; with no steps left it means every step ran but a menu was
    // still open at the deadline.
    if (failure_.empty()) failure_ = steps_.empty() ? "menus still open" : steps_.front().what;
    steps_.clear();
    CloseAllMenus();
    return;
  }
  // A step is taken off before it runs: its input may open a nested menu
  // loop in which the next ticks go on with the following steps.
  while (!steps_.empty()) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    // A step not yet done goes back to the front, so order holds and the next tick polls it again.
    if (!step.run()) {
      steps_.push_front(std::move(step));
      return;
    }
  }
}

std::vector<HWND> MenuPopups() {
  std::vector<HWND> popups;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        if (IsMenuPopup(window)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&popups));
  return popups;
}

void CloseAllMenus() {
  for (HWND popup : MenuPopups()) PostMessageW(MenuRoot(popup), WM_CLOSE, 0, 0);
}

std::vector<ExControl*> PopupItems(HWND popup) {
  std::vector<ExControl*> items;
  ExHost* host = ExHost::FromWindow(popup);
  for (ExControl* c = host != nullptr ? host->FirstTopLevel() : nullptr; c != nullptr;
       c = c->Next()) {
    items.push_back(c);
  }
  return items;
}

// Bounds are relative to the popup's window rectangle: a window at (300, 200) with bounds (4, 30,
// 120, 24) gives (364, 242).
POINT ScreenCentre(HWND popup, ExControl* item) {
  RECT window{};
  GetWindowRect(popup, &window);
  const Rect b = item->Bounds();
  return POINT{window.left + static_cast<LONG>(b.x + b.width / 2),
               window.top + static_cast<LONG>(b.y + b.height / 2)};
}

namespace {

// Turns a screen point back into that window-relative frame: (364, 242) becomes (64, 42).
LPARAM ClientPoint(HWND popup, POINT screen) {
  RECT window{};
  GetWindowRect(popup, &window);
  return MAKELPARAM(screen.x - window.left, screen.y - window.top);
}

}  // namespace

void MoveOnto(HWND popup, ExControl* item) {
  const POINT at = ScreenCentre(popup, item);
  SetCursorPos(at.x, at.y);
  PostMessageW(popup, WM_MOUSEMOVE, 0, ClientPoint(popup, at));
}

void ClickOn(HWND popup, ExControl* item) {
  MoveOnto(popup, item);
  const LPARAM at = ClientPoint(popup, ScreenCentre(popup, item));
  PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(popup, WM_LBUTTONUP, 0, at);
}

// With no focused window GetFocus returns null, and PostMessageW then queues the key as a thread
// message instead.
void PressKey(WPARAM key) { PostMessageW(GetFocus(), WM_KEYDOWN, key, 0); }

bool PopupReady(HWND popup) {
  ExHost* host = ExHost::FromWindow(popup);
  return popup != nullptr && IsWindow(popup) && IsWindowVisible(popup) && host != nullptr &&
         !host->Suspended();
}

}  // namespace tandrel::testing

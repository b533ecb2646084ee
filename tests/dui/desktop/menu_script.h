// Driving real popup menus from a test: a menu's popup runs its own modal
// loop, so the test's steps run from a thread timer inside that loop. Input
// is posted (a step never blocks in a nested menu loop) with the cursor put
// where the input happens, as a person's mouse would be.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dui/core/control.h"
#include "dui/core/window_services.h"

namespace tandrel::testing {

class MenuScript {
 public:
  explicit MenuScript(DWORD limitMs = 15000);
  ~MenuScript();
  MenuScript(const MenuScript&) = delete;
  MenuScript& operator=(const MenuScript&) = delete;

  // A step that runs once.
  MenuScript& Do(std::function<void()> action);
  // A step that waits until the condition holds.
  MenuScript& Until(std::function<bool()> done, std::string what);

  // Empty when every step ran in time; else what it was waiting for. Past
  // the limit every open menu is closed, so the test ends.
  [[nodiscard]] const std::string& failure() const noexcept { return failure_; }
  [[nodiscard]] bool finished() const noexcept { return steps_.empty() && failure_.empty(); }

 private:
  struct Step {
    std::function<bool()> run;  // true: done
    std::string what;
  };
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void RunSteps();

  std::deque<Step> steps_;
  std::string failure_;
  WindowTimer timer_;  // a thread timer
  DWORD deadline_;
};

// The menu popups of this thread that exist now (in no promised order).
[[nodiscard]] std::vector<HWND> MenuPopups();
void CloseAllMenus();

// The item controls of a popup, in order.
[[nodiscard]] std::vector<ExControl*> PopupItems(HWND popup);
// The centre of an item on the screen.
[[nodiscard]] POINT ScreenCentre(HWND popup, ExControl* item);
// Puts the cursor on the item and posts the move there.
void MoveOnto(HWND popup, ExControl* item);
// Moves onto the item, then posts a press and a release.
void ClickOn(HWND popup, ExControl* item);
// Posts a key press to the window with the keyboard focus.
void PressKey(WPARAM key);
// The popup exists, shows and plays no effect any more.
[[nodiscard]] bool PopupReady(HWND popup);

}  // namespace tandrel::testing

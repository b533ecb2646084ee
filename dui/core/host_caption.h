// HostCaption: the caption elements of a host window (icon, title, caption
// buttons), made for the caption style bits and laid out along the top edge.
// The elements are controls of classes that build on the host; those classes
// register how to make them (SetCaptionFactory).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dui/core/control.h"  // the caption owns its controls
#include "dui/core/drawing.h"
#include "dui/core/host_core.h"

namespace tandrel {

class ExControl;

// Without a factory a style bit makes no element. Each maker attaches the
// control to the window at the bounds given.
struct CaptionFactory {
  std::function<std::unique_ptr<ExControl>(HWND window, HICON icon, const Rect& bounds)>
      makeIcon;
  // gbkText: the window text in code page 936.
  std::function<std::unique_ptr<ExControl>(HWND window, const std::string& gbkText,
                                           const Rect& bounds)>
      makeTitle;
  std::function<void(ExControl& title, const std::wstring& text)> setTitleText;
  // A caption button (ControlKind::kCaptionButton) whose identifier is its style bit (4, 8, ..., 256).
  std::function<std::unique_ptr<ExControl>(HWND window, int id, const Rect& bounds)>
      makeCaptionButton;
};
// Process-wide; set at start-up before the first AttachWindow.
void SetCaptionFactory(CaptionFactory factory);
[[nodiscard]] const CaptionFactory& GetCaptionFactory();

class HostCaption {
 public:
  explicit HostCaption(HostCore& core) noexcept : core_(core) {}

  // Makes the elements of the style bits (icon, title, buttons right to left).
  void Create();
  // Puts the buttons along the right edge and the title between icon and buttons.
  void Layout();
  // The window text changed (WM_SETTEXT went through).
  void TitleTextChanged(const wchar_t* text);
  // The smallest window the caption fits in.
  [[nodiscard]] POINT MinimumTrackSize() const noexcept;
  void Forget(const ExControl* control) noexcept;
  // Drops the elements (they are detached already).
  void Clear() noexcept;

  [[nodiscard]] ExControl* Icon() const noexcept { return icon_.get(); }
  [[nodiscard]] ExControl* Title() const noexcept { return title_.get(); }
  [[nodiscard]] const std::vector<ExControl*>& Buttons() const noexcept { return buttons_; }

 private:
  HostCore& core_;
  std::vector<ExControl*> buttons_;
  std::vector<std::unique_ptr<ExControl>> ownedButtons_;
  std::unique_ptr<ExControl> icon_;
  std::unique_ptr<ExControl> title_;
};

}  // namespace tandrel

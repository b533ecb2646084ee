/*
 * Builds and positions a host window's caption controls through a process-wide set of makers.
 * Create reads the caption style bits and asks each registered maker for the icon, title and
 * caption buttons. Layout then moves the buttons and title for the current width, and
 * MinimumTrackSize derives the smallest window from the same bits. The caption owns every control
 * it makes: buttons_ holds plain pointers beside ownedButtons_, so Forget can take a button out of
 * layout without freeing it, and Clear releases everything.
 */
#include "dui/core/host_caption.h"

#include <algorithm>
#include <optional>

#include "base/text_conversion.h"
#include "dui/core/control.h"
#include "dui/core/events.h"
#include "dui/core/toolkit.h"

namespace tandrel {

namespace {

// A function-local static, so the factory exists on first use whatever the order of static
// initialisation.
CaptionFactory& Factory() {
  static CaptionFactory factory;
  return factory;
}

// Caption-button bits in creation order (laid out from the right edge leftwards).
constexpr CaptionStyle kCaptionButtonBits[] = {
    CaptionStyle::kClose,     CaptionStyle::kMaximize,  CaptionStyle::kMinimize, CaptionStyle::kButton32,
    CaptionStyle::kButton64,  CaptionStyle::kButton128, CaptionStyle::kMenu};

// Counts only the button bits; icon and title are not in the table, so kIcon, kTitle and kClose
// together give 1.
int CaptionButtonCount(CaptionStyle style) noexcept {
  int count = 0;
  for (CaptionStyle bit : kCaptionButtonBits) {
    if (HasAnyFlag(style, bit)) ++count;
  }
  return count;
}

}  // namespace

void SetCaptionFactory(CaptionFactory factory) { Factory() = std::move(factory); }
const CaptionFactory& GetCaptionFactory() { return Factory(); }

void HostCaption::Create() {
  const CaptionFactory& factory = Factory();
  HWND window = core_.window;
  const CaptionStyle style = core_.style;
  if (HasAnyFlag(style, CaptionStyle::kIcon) && factory.makeIcon) {
    // The window's small icon first, then the class's small icon when the window has none; a null
    // icon is still passed to the maker.
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    icon_ = factory.makeIcon(window, icon, Rect{11, 11, 16, 16});
  }
  if (HasAnyFlag(style, CaptionStyle::kTitle) && factory.makeTitle) {
    // A fixed buffer: window text longer than 512 characters is cut off.
    wchar_t text[513] = {};
    GetWindowTextW(window, text, 513);
    // The x and width given here are placeholders that Layout replaces with the title's real
    // position and width.
    title_ = factory.makeTitle(window, WideToGbk(text), Rect{0, 9, 0, 18});
  }
  if (factory.makeCaptionButton) {
    // Buttons are placed right to left, starting 12 units inside the right edge; close is 39 wide
    // and the others 28. For example, width 400 with close and minimize puts close at 349 and
    // minimize at 321.
    float x = core_.LogicalWidth() - 12;
    for (CaptionStyle bit : kCaptionButtonBits) {
      if (!HasAnyFlag(style, bit)) continue;
      const float width = bit == CaptionStyle::kClose ? 39.0f : 28.0f;
      x -= width;
      auto button = factory.makeCaptionButton(window, FlagBits(bit), Rect{x, 7, width, 19});
      // A maker may return null; that bit then gets no button and takes no part in layout.
      if (button) {
        buttons_.push_back(button.get());
        ownedButtons_.push_back(std::move(button));
      }
    }
  }
}

void HostCaption::Layout() {
  const CaptionStyle style = core_.style;
  if (style == CaptionStyle::kNone) return;
  // Layout steps 28 for every button, close included, and covers close's extra width with an
  // upfront 12. For example, width 400 with close puts the first button at 355.
  float x = core_.LogicalWidth() - 5;
  if (HasAnyFlag(style, CaptionStyle::kClose)) x -= 12;
  for (ExControl* button : buttons_) {
    x -= 28;
    button->Move(x, 7.0f, std::nullopt, std::nullopt, false);
  }
  if (HasAnyFlag(style, CaptionStyle::kTitle) && title_) {
    // The title starts past the icon when there is one and ends where the leftmost button begins.
    const float t = HasAnyFlag(style, CaptionStyle::kIcon) ? 28.0f : 11.0f;
    title_->Move(t, 10.0f, x - t, 20.0f, false);
  }
}

void HostCaption::TitleTextChanged(const wchar_t* text) {
  const CaptionFactory& factory = Factory();
  // Ignored unless the style has a title, the title exists, a text setter is registered and the
  // text is non-null.
  if (HasAnyFlag(core_.style, CaptionStyle::kTitle) && title_ && factory.setTitleText && text != nullptr) {
    factory.setTitleText(*title_, std::wstring(text));
  }
}

POINT HostCaption::MinimumTrackSize() const noexcept {
  const CaptionStyle style = core_.style;
  const bool none = style == CaptionStyle::kNone;
  // Logical width is 21 with no caption, otherwise 36 plus 28 per button plus 11 with close. For
  // example, close and minimize give 36 + 56 + 11 = 103. The height is 20 or 38, and both are
  // scaled to device pixels.
  const int width = 1 + (none ? 20
                              : 35 + 28 * CaptionButtonCount(style) +
                                    (HasAnyFlag(style, CaptionStyle::kClose) ? 11 : 0));
  return core_.scale.ToDevice(LogicalPoint{static_cast<float>(width), none ? 20.0f : 38.0f});
}

// Removes only the plain pointer, so the button leaves layout while ownedButtons_ still owns it.
void HostCaption::Forget(const ExControl* control) noexcept { std::erase(buttons_, control); }

void HostCaption::Clear() noexcept {
  // The plain pointers are dropped before their owners, so buttons_ never holds a freed control.
  buttons_.clear();
  ownedButtons_.clear();
  icon_.reset();
  title_.reset();
}

}  // namespace tandrel

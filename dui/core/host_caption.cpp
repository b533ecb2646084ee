#include "dui/core/host_caption.h"

#include <algorithm>
#include <optional>

#include "base/text_conversion.h"
#include "dui/core/control.h"
#include "dui/core/events.h"
#include "dui/core/toolkit.h"

namespace tandrel {

namespace {

CaptionFactory& Factory() {
  static CaptionFactory factory;
  return factory;
}

// Caption-button bits in creation order (laid out from the right edge leftwards).
constexpr int kCaptionButtonBits[] = {4, 8, 16, 32, 64, 128, 256};

int CaptionButtonCount(int style) noexcept {
  int count = 0;
  for (int bit : kCaptionButtonBits) {
    if ((style & bit) != 0) ++count;
  }
  return count;
}

}  // namespace

void SetCaptionFactory(CaptionFactory factory) { Factory() = std::move(factory); }
const CaptionFactory& GetCaptionFactory() { return Factory(); }

void HostCaption::Create() {
  const CaptionFactory& factory = Factory();
  HWND window = core_.window;
  const int style = core_.style;
  if ((style & kStyleIcon) != 0 && factory.makeIcon) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    icon_ = factory.makeIcon(window, icon, Rect{11, 11, 16, 16});
  }
  if ((style & kStyleTitle) != 0 && factory.makeTitle) {
    wchar_t text[513] = {};
    GetWindowTextW(window, text, 513);
    title_ = factory.makeTitle(window, WideToGbk(text), Rect{0, 9, 0, 18});
  }
  if (factory.makeCaptionButton) {
    float x = core_.LogicalWidth() - 12;
    for (int bit : kCaptionButtonBits) {
      if ((style & bit) == 0) continue;
      const float width = bit == kStyleClose ? 39.0f : 28.0f;
      x -= width;
      auto button = factory.makeCaptionButton(window, bit, Rect{x, 7, width, 19});
      if (button) {
        buttons_.push_back(button.get());
        ownedButtons_.push_back(std::move(button));
      }
    }
  }
}

void HostCaption::Layout() {
  const int style = core_.style;
  if (style == 0) return;
  float x = core_.LogicalWidth() - 5;
  if ((style & kStyleClose) != 0) x -= 12;
  for (ExControl* button : buttons_) {
    x -= 28;
    button->Move(x, 7.0f, std::nullopt, std::nullopt, false);
  }
  if ((style & kStyleTitle) != 0 && title_) {
    const float t = (style & kStyleIcon) != 0 ? 28.0f : 11.0f;
    title_->Move(t, 10.0f, x - t, 20.0f, false);
  }
}

void HostCaption::TitleTextChanged(const wchar_t* text) {
  const CaptionFactory& factory = Factory();
  if ((core_.style & kStyleTitle) != 0 && title_ && factory.setTitleText && text != nullptr) {
    factory.setTitleText(*title_, std::wstring(text));
  }
}

POINT HostCaption::MinimumTrackSize() const noexcept {
  const int style = core_.style;
  const int width = 1 + (style == 0 ? 20
                                    : 35 + 28 * CaptionButtonCount(style) +
                                          ((style & kStyleClose) != 0 ? 11 : 0));
  return core_.scale.ToDevice(LogicalPoint{static_cast<float>(width), style != 0 ? 38.0f : 20.0f});
}

void HostCaption::Forget(const ExControl* control) noexcept { std::erase(buttons_, control); }

void HostCaption::Clear() noexcept {
  buttons_.clear();
  ownedButtons_.clear();
  icon_.reset();
  title_.reset();
}

}  // namespace tandrel

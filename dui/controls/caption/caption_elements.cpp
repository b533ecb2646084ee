/*
 * Registers the makers the host uses to build a window caption: a picture for the window icon,
 * caption buttons, a one-line title label and a setter for the title's text. Each maker creates
 * its control on the given window and returns null when Create fails, so the caller gets either an
 * attached control or nothing.
 */
#include "dui/controls/caption/caption_elements.h"

#include <memory>

#include "dui/controls/caption/caption_button.h"
#include "dui/controls/label.h"
#include "dui/controls/picture.h"
#include "dui/core/host.h"

namespace tandrel {

namespace {

// The cast truncates toward zero, so 12.7 becomes 12.
int Whole(float value) noexcept { return static_cast<int>(value); }

std::unique_ptr<ExControl> MakeIcon(HWND window, HICON icon, const Rect& bounds) {
  auto picture = std::make_unique<ExPicture>();
  if (picture->CreateFromIcon(window, Whole(bounds.x), Whole(bounds.y), Whole(bounds.width),
                              Whole(bounds.height), icon) == nullptr) {
    return nullptr;
  }
  // The icon is decoration: a press on it drags the window.
  picture->Focusable(0);
  return picture;
}

std::unique_ptr<ExControl> MakeCaptionButton(HWND window, int id, const Rect& bounds) {
  auto button = std::make_unique<ExCaptionButton>();
  if (button->Create(window, Whole(bounds.x), Whole(bounds.y), Whole(bounds.width),
                     Whole(bounds.height), id) == nullptr) {
    return nullptr;
  }
  return button;
}

// The window text in white, darkened over a light skin, cut with an ellipsis,
// with a soft halo.
std::unique_ptr<ExControl> MakeTitle(HWND window, const std::string& gbkText, const Rect& bounds) {
  auto label = std::make_unique<ExLabel>();
  LabelOptions options;
  options.text = gbkText;
  options.textColor = ArgbFromRgb(0xFFFFFF, 250);
  // With auto contrast, the white text turns dark over a light background.
  options.autoContrast = true;
  options.multiLine = false;
  options.trimming = 3;  // ellipsis character
  options.effect = kEffectSoftHalo;
  if (label->Create(window, Whole(bounds.x), Whole(bounds.y), Whole(bounds.width),
                    Whole(bounds.height), options) == nullptr) {
    return nullptr;
  }
  return label;
}

void SetTitleText(ExControl& title, const std::wstring& text) {
  // Only an ExLabel takes the text; any other control passed in is left unchanged.
  if (auto* label = dynamic_cast<ExLabel*>(&title)) label->TextWide(text);
}

}  // namespace

// Fills a CaptionFactory with this file's four functions and moves it into SetCaptionFactory.
void InstallCaptionElements() {
  CaptionFactory factory;
  factory.makeIcon = &MakeIcon;
  factory.makeCaptionButton = &MakeCaptionButton;
  factory.makeTitle = &MakeTitle;
  factory.setTitleText = &SetTitleText;
  SetCaptionFactory(std::move(factory));
}

}  // namespace tandrel

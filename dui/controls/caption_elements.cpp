#include "dui/controls/caption_elements.h"

#include <memory>

#include "dui/controls/caption_button.h"
#include "dui/controls/picture_box.h"
#include "dui/core/host.h"

namespace tandrel {

namespace {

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

}  // namespace

void InstallCaptionElements() {
  CaptionFactory factory;
  factory.makeIcon = &MakeIcon;
  factory.makeCaptionButton = &MakeCaptionButton;
  // TITLE SLOT: the title label (ExLabel) is registered here once it exists:
  // makeTitle creates it with the window text, white at alpha 250, auto
  // contrast, single line, ellipsis trimming and halo effect 3; setTitleText
  // gives it a new text.
  SetCaptionFactory(std::move(factory));
}

}  // namespace tandrel

// The control gallery's shared parts: the window's size, the gallery that
// owns every sample control, the pictures the samples show, and the sections
// (one file each) that place the samples.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "dui/core/control.h"
#include "dui/core/host.h"

namespace tandrel::gallery {

inline constexpr int kWindowWidth = 800;
inline constexpr int kWindowHeight = 700;

// "微软雅黑" in GBK.
inline constexpr char kYaHei[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";

struct Gallery {
  HWND window = nullptr;
  ExHost* host = nullptr;
  // Image lists outlive the controls that draw them.
  std::vector<std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, decltype(&ImageList_Destroy)>>
      imageLists;
  std::vector<std::unique_ptr<ExControl>> controls;

  // A control that lives as long as the gallery.
  template <class T>
  T& Make() {
    controls.push_back(std::make_unique<T>());
    return static_cast<T&>(*controls.back());
  }
};

// ---- pictures (images.cpp) ----

// A light skin with a dark band on the right, so that automatic contrast
// and halos show on both.
[[nodiscard]] std::vector<std::uint8_t> SkinBytes();
// A 16 x 16 picture for the buttons: a green disc with a white tick.
[[nodiscard]] std::vector<std::uint8_t> IconBytes();
// A 12 x 12 rounded tile for the nine-part grid: blue rim, pale inside.
[[nodiscard]] std::vector<std::uint8_t> TileBytes();
// The host's composed image (premultiplied 0xAARRGGBB), top row first.
[[nodiscard]] std::vector<std::uint32_t> ComposedPixels(ExHost& host);
bool SavePixels(std::vector<std::uint32_t>& pixels, int w, int h, const std::wstring& path);
bool SaveComposed(ExHost& host, const std::wstring& path);

// ---- sections, one per control class ----

void AddGroupBoxes(Gallery& g);      // group_boxes.cpp
void AddLabels(Gallery& g);          // labels.cpp
void AddButtons(Gallery& g);         // buttons.cpp
void AddScrollBars(Gallery& g);      // scroll_bars.cpp
void AddPictures(Gallery& g);        // pictures.cpp
void AddCaptionButtons(Gallery& g);  // caption_buttons.cpp
void AddListViews(Gallery& g);       // list_views.cpp
void AddEdits(Gallery& g);           // edits.cpp

// ---- the menu chain (menu_chain.cpp) ----

// Opens a popup menu with its submenu over the owner and saves the two
// popups as they stand on the screen.
bool SaveMenu(HWND owner, const std::wstring& path);

}  // namespace tandrel::gallery

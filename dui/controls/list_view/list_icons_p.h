// ListIcons: one image list of a list view (the application's; never
// destroyed here) and its icons as GDI+ bitmaps, converted once each.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <commctrl.h>

#include <optional>
#include <vector>

#include "dui/core/handles.h"

namespace tandrel {

class ListIcons {
 public:
  // A new list (or none) drops the converted icons.
  void Set(HIMAGELIST list);
  [[nodiscard]] HIMAGELIST List() const noexcept { return list_; }
  // 0 x 0 without a list.
  [[nodiscard]] int Width() const noexcept { return width_; }
  [[nodiscard]] int Height() const noexcept { return height_; }
  // The icon at the index as a bitmap; null for -1, an index out of the list
  // or an icon that cannot be converted.
  [[nodiscard]] Gdiplus::GpBitmap* Bitmap(int index);

 private:
  HIMAGELIST list_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::optional<BitmapHandle>> bitmaps_;  // empty slot: not tried yet
};

}  // namespace tandrel

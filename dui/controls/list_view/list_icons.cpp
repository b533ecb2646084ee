/*
 * Turns the icons of an application's image list into GDI+ bitmaps on demand: Set swaps the list,
 * empties the cache and reads the icon size, and Bitmap converts each index once and keeps the
 * result.
 */
#include "dui/controls/list_view/list_icons_p.h"

#include "dui/controls/picture.h"

namespace tandrel {

void ListIcons::Set(HIMAGELIST list) {
  list_ = list;
  bitmaps_.clear();
  width_ = height_ = 0;
  if (list_ != nullptr && !ImageList_GetIconSize(list_, &width_, &height_)) width_ = height_ = 0;
}

Gdiplus::GpBitmap* ListIcons::Bitmap(int index) {
  if (list_ == nullptr || index < 0 || index >= ImageList_GetImageCount(list_)) return nullptr;
  const auto at = static_cast<std::size_t>(index);
  if (bitmaps_.size() <= at) bitmaps_.resize(at + 1);
  // A slot holding an empty handle was tried and failed, so it is not converted again.
  if (!bitmaps_[at]) {
    IconHandle icon(ImageList_GetIcon(list_, index, ILD_TRANSPARENT));
    bitmaps_[at] = icon ? IconToBitmap(icon.get()) : BitmapHandle();
  }
  return bitmaps_[at]->get();
}

}  // namespace tandrel

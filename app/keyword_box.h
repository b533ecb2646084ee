// The main window's keyword box: one keyword per line in "微软雅黑", with the
// vertical scrollbar alone, so long lines wrap at the box's width. The
// gallery and the edit benchmark show the same box.
#pragma once

#include "app/window_font.h"
#include "dui/controls/edit/edit.h"

namespace tandrel {

[[nodiscard]] inline EditOptions KeywordBoxOptions() {
  EditOptions options;
  options.fontName = WindowFontName();
  options.multiLine = 1;
  options.mode = kEditModeNormal;
  options.scrollFlags = kEditScrollVertical;
  return options;
}

}  // namespace tandrel

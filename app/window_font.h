// The font every text of Tandrel's windows is drawn in, as the toolkit takes
// it (GBK, code page 936).
#pragma once

#include <string>

#include "base/text_conversion.h"

namespace tandrel {

[[nodiscard]] inline const std::string& WindowFontName() {
  static const std::string name = WideToGbk(L"微软雅黑");
  return name;
}

}  // namespace tandrel

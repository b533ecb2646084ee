#include "dui/controls/access_key.h"

#include <string>

#include "dui/core/control.h"
#include "dui/core/drawing.h"
#include "dui/core/events.h"

namespace tandrel {

unsigned char AccessKeyOf(std::wstring_view caption) {
  const std::string gbk = FromWide(caption);
  // GBK trail bytes are 0x40 and up, so a 0x26 byte is always a real "&".
  const std::size_t at = gbk.find('&');
  if (at == std::string::npos || at + 1 >= gbk.size()) return 0;
  return static_cast<unsigned char>(gbk[at + 1]);
}

bool RegisterAccessKey(ExControl& control, std::wstring_view caption) {
  HWND window = control.Window();
  if (window == nullptr) return false;
  return SendMessageW(window, EXM_ADDMNEMONIC, reinterpret_cast<WPARAM>(&control),
                      static_cast<LPARAM>(AccessKeyOf(caption))) == 1;
}

}  // namespace tandrel

// Prints the clipboard for the end-to-end test: its Unicode text as UTF-8 on
// standard output, or its GBK text's bytes as they are with --ansi. Exit 1
// when the clipboard holds no such text.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/handles.h"
#include "base/text_conversion.h"

int main(int argc, char** argv) {
  const bool ansi = argc > 1 && std::strcmp(argv[1], "--ansi") == 0;
  if (!OpenClipboard(nullptr)) return 1;
  std::string bytes;
  bool found = false;
  if (HANDLE data = GetClipboardData(ansi ? CF_TEXT : CF_UNICODETEXT)) {
    tandrel::LockedGlobal locked(data);
    if (locked.data() != nullptr) {
      found = true;
      bytes = ansi ? std::string(static_cast<const char*>(locked.data()))
                   : tandrel::WideToUtf8(static_cast<const wchar_t*>(locked.data()));
    }
  }
  CloseClipboard();
  _setmode(_fileno(stdout), _O_BINARY);  // the text's own CR LF, not one more CR
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return found ? 0 : 1;
}

// Owns a WinHTTP handle (session, connection or request); every such handle
// is released by WinHttpCloseHandle. Closing a request handle also cancels
// what is outstanding on it.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include "base/handles.h"

namespace tandrel {

namespace handle_traits {

struct Internet {
  using pointer = HINTERNET;
  static pointer Empty() noexcept { return nullptr; }
  static void Close(pointer h) noexcept { ::WinHttpCloseHandle(h); }
};

}  // namespace handle_traits

using InternetHandle = UniqueHandle<handle_traits::Internet>;

}  // namespace tandrel

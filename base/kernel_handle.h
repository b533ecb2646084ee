// Owns a kernel object handle (file, thread, process, event, timer); every
// such handle is released by CloseHandle. CreateFile fails with
// INVALID_HANDLE_VALUE, the other calls with null: both are held as "no handle".
#pragma once

#include <windows.h>

#include "base/handles.h"

namespace tandrel {

namespace handle_traits {

struct Kernel {
  using pointer = HANDLE;
  static pointer Empty() noexcept { return nullptr; }
  static pointer Adopt(pointer h) noexcept { return h == INVALID_HANDLE_VALUE ? nullptr : h; }
  static void Close(pointer h) noexcept { ::CloseHandle(h); }
};

}  // namespace handle_traits

using KernelHandle = UniqueHandle<handle_traits::Kernel>;

}  // namespace tandrel

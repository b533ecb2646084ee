#include "dui/core/toolkit.h"

#include <mutex>

#include "dui/core/drawing.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

// Lives for the whole process and is never torn down: windows and controls
// may use these until the process ends.
struct ToolkitGlobals {
  GdiplusToken gdiplus;
  DWORD windowsMajor = 0;
  FontHandle defaultFont;
  HCURSOR cursor = nullptr;
  StreamImage captionButtons;
  bool classRegistered = false;
};

std::mutex& StartLock() {
  static std::mutex lock;
  return lock;
}

ToolkitGlobals* globals = nullptr;
bool started = false;

}  // namespace

Gdiplus::GpFont* DefaultFont() noexcept { return globals ? globals->defaultFont.get() : nullptr; }

bool StartToolkit() {
  std::lock_guard guard(StartLock());
  if (globals) return started;
  globals = new ToolkitGlobals();
  globals->gdiplus = gdip::Startup();
  globals->windowsMajor = WindowsMajorVersion();
  started = static_cast<bool>(globals->gdiplus);
  return started;
}

bool ToolkitStarted() noexcept { return started; }
DWORD ToolkitWindowsMajorVersion() noexcept { return globals ? globals->windowsMajor : 0; }
HCURSOR DefaultCursor() noexcept { return globals ? globals->cursor : nullptr; }
Gdiplus::GpImage* CaptionButtonImage() noexcept { return globals ? globals->captionButtons.get() : nullptr; }
HINSTANCE ToolkitInstance() noexcept { return ::GetModuleHandleW(nullptr); }

}  // namespace tandrel

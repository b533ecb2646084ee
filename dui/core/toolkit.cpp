/*
 * Starts the toolkit once per process and hands out what it made. StartToolkit, under startLock,
 * starts GDI+, reads the Windows major version, builds the default font, loads the arrow cursor
 * and three caption-button images, and registers the window class. The results live in one
 * never-destroyed ToolkitGlobals, published through globalsPtr with release order. The lock-free
 * accessors therefore see either null (before start, or after GDI+ failed) or a fully filled
 * record. The first failure is kept in failure and read back through ToolkitStartProblem.
 */
#include "dui/core/toolkit.h"

#include <atomic>
#include <string>

#include "base/mutex.h"
#include "base/no_destructor.h"
#include "base/text_conversion.h"
#include "dui/core/caption_button_artwork.h"
#include "dui/core/caption_button_artwork_150.h"
#include "dui/core/caption_button_artwork_200.h"
#include "dui/core/drawing.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

// "宋体" in GBK.
constexpr char kSongTi[] = "\xCB\xCE\xCC\xE5";

// Lives for the whole process and is never torn down: windows and controls
// may use these until the process ends.
struct ToolkitGlobals {
  GdiplusToken gdiplus;
  DWORD windowsMajor = 0;
  FontHandle defaultFont;
  HCURSOR cursor = nullptr;
  StreamImage captionButtons;
  StreamImage captionButtons150;
  StreamImage captionButtons200;
};

// A slim lock needs no construction, so it is ready before any static runs.
Mutex startLock;

// Published once, fully made; read without the lock afterwards.
std::atomic<ToolkitGlobals*> globalsPtr{nullptr};
std::atomic<bool> started{false};
// Set on the first call whatever its outcome, so a failed start is never retried and later calls
// only return started.
bool attempted TANDREL_GUARDED_BY(startLock) = false;
ToolkitStartFailure failure TANDREL_GUARDED_BY(startLock);

// Acquire pairs with the release store in StartToolkit, so a caller that sees the pointer also
// sees every field written before it.
ToolkitGlobals* Globals() noexcept { return globalsPtr.load(std::memory_order_acquire); }

// 12-pixel regular font of the first family that exists: "宋体", then the caption font's face.
FontHandle MakeDefaultFont() {
  for (const std::string& face : {std::string(kSongTi), SystemFontFace(2)}) {
    const std::wstring name = GbkToWide(face);
    if (FontFamilyHandle family = gdip::FontFamilyFromName(name.c_str()))
      return gdip::FontFromFamily(family.get(), 12.0f, 0, Gdiplus::UnitPixel);
  }
  // Neither family was found: an empty handle, which DefaultFont passes on through get().
  return FontHandle();
}

bool RegisterToolkitClass(HCURSOR cursor) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ToolkitInstance();
  wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kWindowIconResource));
  wc.hCursor = cursor;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kToolkitClassName;
  // A class already registered under the name also counts as success.
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

Gdiplus::GpFont* DefaultFont() noexcept {
  ToolkitGlobals* g = Globals();
  return g ? g->defaultFont.get() : nullptr;
}

bool StartToolkit() {
  MutexLock guard(startLock);
  if (attempted) return started.load();
  attempted = true;
  // Before any window: windows made afterwards have device-sized pixels.
  DeclareDpiAwareness();
  // The shared resources serve until the process ends.
  static NoDestructor<ToolkitGlobals> globals;
  ToolkitGlobals* g = globals.get();
  Gdiplus::Status status = Gdiplus::Ok;
  g->gdiplus = gdip::Startup(&status);
  if (!g->gdiplus) {
    const DWORD windowsError = GetLastError();
    failure.step = ToolkitStartStep::kGraphics;
    // Example: status Win32Error with GetLastError 5 gives gdiplusStatus false and error 5. Status
    // InvalidParameter gives gdiplusStatus true and error set to that status value.
    failure.gdiplusStatus = status != Gdiplus::Win32Error || windowsError == 0;
    failure.error = failure.gdiplusStatus ? static_cast<DWORD>(status) : windowsError;
    return false;
  }
  g->windowsMajor = WindowsMajorVersion();
  g->defaultFont = MakeDefaultFont();
  g->cursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  g->captionButtons = ImageFromBytesKeepingStream(kCaptionButtonArtwork, true);
  g->captionButtons150 = ImageFromBytesKeepingStream(kCaptionButtonArtwork150, true);
  g->captionButtons200 = ImageFromBytesKeepingStream(kCaptionButtonArtwork200, true);
  const bool registered = RegisterToolkitClass(g->cursor);
  if (!registered) failure = {ToolkitStartStep::kWindowClass, GetLastError(), false};
  // Published even when class registration failed, so the font, cursor and images stay reachable
  // while ToolkitStarted reports false.
  globalsPtr.store(g, std::memory_order_release);
  started.store(registered);
  return registered;
}

bool ToolkitStarted() noexcept { return started.load(); }

ToolkitStartFailure ToolkitStartProblem() noexcept {
  MutexLock guard(startLock);
  return failure;
}

DWORD ToolkitWindowsMajorVersion() noexcept {
  ToolkitGlobals* g = Globals();
  return g ? g->windowsMajor : 0;
}

HCURSOR DefaultCursor() noexcept {
  ToolkitGlobals* g = Globals();
  return g ? g->cursor : nullptr;
}

Gdiplus::GpImage* CaptionButtonImage(ArtworkScale scale) noexcept {
  ToolkitGlobals* g = Globals();
  if (g == nullptr) return nullptr;
  switch (scale) {
    case ArtworkScale::k150: return g->captionButtons150.get();
    case ArtworkScale::k200: return g->captionButtons200.get();
    case ArtworkScale::k100: break;
  }
  // k100 and any value outside the enumeration get the 1x artwork.
  return g->captionButtons.get();
}

// The executable's module, also when this code runs inside a DLL.
HINSTANCE ToolkitInstance() noexcept { return ::GetModuleHandleW(nullptr); }

}  // namespace tandrel

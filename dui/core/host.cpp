#include "dui/core/host.h"

#include "base/text_conversion.h"
#include "dui/core/access_key.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

#include <windowsx.h>

#include <algorithm>

namespace tandrel {

namespace {

constexpr wchar_t kHostProperty[] = L"Ex_Wnd_Control";

// System cursors of the resizing border.
constexpr int kSizeNwse = 32642;
constexpr int kSizeNesw = 32643;
constexpr int kSizeWe = 32644;
constexpr int kSizeNs = 32645;

CaptionFactory& Factory() {
  static CaptionFactory factory;
  return factory;
}

// Caption-button bits in creation order (laid out from the right edge leftwards).
constexpr int kCaptionButtonBits[] = {4, 8, 16, 32, 64, 128, 256};

int CaptionButtonCount(int style) noexcept {
  int count = 0;
  for (int bit : kCaptionButtonBits) {
    if ((style & bit) != 0) ++count;
  }
  return count;
}

}  // namespace

void SetCaptionFactory(CaptionFactory factory) { Factory() = std::move(factory); }
const CaptionFactory& GetCaptionFactory() { return Factory(); }

ExHost::ExHost() = default;

ExHost::~ExHost() {
  if (previousProc_ != nullptr && window_ != nullptr && IsWindow(window_)) Detach(window_);
}

ExHost* ExHost::FromWindow(HWND window) noexcept {
  if (window == nullptr) return nullptr;
  return static_cast<ExHost*>(GetPropW(window, kHostProperty));
}

bool ExHost::Owns(const ExControl* control) const noexcept {
  return control != nullptr && live_.count(control) != 0;
}

LRESULT CALLBACK ExHost::Entry(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ExHost* host = FromWindow(window);
  if (host == nullptr || host->previousProc_ == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return host->WindowProc(message, wparam, lparam);
}

LRESULT ExHost::CallPrevious(UINT message, WPARAM wparam, LPARAM lparam) {
  // Another thread may be composing through the queue. A flush further down
  // this thread's own stack is not waited for: it cannot end while we wait.
  while (queue_.BusyElsewhere()) Sleep(0);
  WNDPROC previous = previousProc_;
  if (previous == nullptr) return DefWindowProcW(window_, message, wparam, lparam);
  return CallWindowProcW(previous, window_, message, wparam, lparam);
}

void ExHost::Callback(const ControlCallback& routine, ExControl* control, WPARAM wparam,
                      LPARAM lparam) {
  if (routine) routine(window_, control, wparam, lparam, control != nullptr ? control->Kind() : 0);
}

LRESULT ExHost::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (LRESULT carried = 0; HandleCarriedCall(window_, message, wparam, lparam, carried)) {
    return carried;
  }
  if (messageHook_) {
    const LRESULT hooked = messageHook_(window_, message, wparam, lparam);
    if (hooked != -1) return hooked;
  }
  switch (message) {
    case WM_DESTROY: {
      HWND window = window_;
      WNDPROC previous = previousProc_;
      Detach(window);
      return CallWindowProcW(previous, window, message, wparam, lparam);
    }
    case WM_SIZE:
      OnSize(window_, wparam, lparam);
      break;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        DispatchEvent(hover_, EXM_MOUSELEAVE, wparam, lparam);
        if (pressing_ != 0) {
          DispatchEvent(pressed_, EXM_LOSTFOCUS, wparam, lparam);
          ReleaseCapture();
          pressing_ = 0;
        }
      } else if (pressed_ != nullptr) {
        DispatchEvent(pressed_, EXM_GOTFOCUS, wparam, lparam);
      }
      break;
    case WM_SETTEXT: {
      const LRESULT result = CallPrevious(message, wparam, lparam);
      const CaptionFactory& factory = Factory();
      if ((style_ & kStyleTitle) != 0 && result == 1 && title_ && factory.setTitleText &&
          lparam != 0) {
        factory.setTitleText(*title_, std::wstring(reinterpret_cast<const wchar_t*>(lparam)));
      }
      return result;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      if (dc != nullptr && MemoryDc() != nullptr) {
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, MemoryDc(), r.left, r.top,
               SRCCOPY);
      }
      EndPaint(window_, &paint);
      break;
    }
    case WM_CLOSE:
      PlayCloseEffect();
      ShowWindow(window_, SW_HIDE);
      break;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wparam) == window_) {
        HCURSOR cursor = hover_ != nullptr && hover_->CursorHandle() != nullptr
                             ? hover_->CursorHandle()
                             : defaultCursor_;
        SetCursor(cursor);
        return 1;
      }
      break;
    case WM_NCACTIVATE:
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      RECT work{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      // 7 pixels on each side are the transparent shadow margin.
      info->ptMaxSize.x = work.right - work.left + 14;
      info->ptMaxSize.y = work.bottom - work.top + 14;
      info->ptMaxPosition.x = work.left - 7;
      info->ptMaxPosition.y = work.top - 7;
      info->ptMinTrackSize.x =
          1 + (style_ == 0 ? 20
                           : 35 + 28 * CaptionButtonCount(style_) +
                                 ((style_ & kStyleClose) != 0 ? 11 : 0));
      info->ptMinTrackSize.y = style_ != 0 ? 38 : 20;
      return 0;
    }
    case WM_STYLECHANGED: {
      const LONG style = GetWindowLongW(window_, GWL_STYLE);
      if ((style & (WS_DLGFRAME | WS_BORDER)) != 0) {
        SetWindowLongW(window_, GWL_STYLE, style & ~(WS_DLGFRAME | WS_BORDER));
      }
      break;
    }
    case WM_NCCALCSIZE:
      if (wparam == 1) return 1;  // the client area is the whole window
      break;
    case WM_KEYDOWN:
      OnKeyDown(message, wparam, lparam);
      break;
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_IME_COMPOSITION:
    case WM_COMMAND:
    case WM_MOUSEWHEEL:
      DispatchEvent(focus_, message, wparam, lparam);
      break;
    case WM_SYSCHAR:
      if (OnSysChar(message, wparam, lparam) == 1) return 0;
      break;
    case WM_TIMER: {
      auto* control = reinterpret_cast<ExControl*>(wparam);
      if (Owns(control)) DispatchEvent(control, WM_TIMER, wparam, lparam);
      break;
    }
    case WM_MOUSEMOVE:
      if ((tracking_ & 1) == 0) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
        if (TrackMouseEvent(&track)) tracking_ |= 1;
      }
      OnMouse(message, wparam, lparam);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      OnMouse(message, wparam, lparam);
      break;
    case WM_LBUTTONDBLCLK:
      SendMessageW(window_, WM_LBUTTONDOWN, DBLCLK_MARK, lparam);
      return 0;
    case WM_MOUSELEAVE:
      tracking_ = 0;
      ReleaseCapture();
      if (hover_ != nullptr) {
        ExControl* left = hover_;
        DispatchEvent(left, EXM_MOUSELEAVE, wparam, lparam);
        Callback(onLeave_, left, 0, 0);
        hover_ = nullptr;
      }
      break;
    case EXM_GOTFOCUS: {
      auto* control = reinterpret_cast<ExControl*>(lparam);
      if (Owns(control)) FocusControl(control, false);
      break;
    }
    case EXM_ADDMNEMONIC:
      return SetMnemonic(reinterpret_cast<ExControl*>(wparam), static_cast<wchar_t>(lparam));
    case EXM_PRESENT:
      if (alpha_ != -1) {
        PushImage(MemoryDc());
      } else {
        Present();
      }
      break;
    case EXM_REDRAWRECT: {
      auto* rect = reinterpret_cast<Rect*>(lparam);
      if (rect == nullptr) break;
      const Rect copy = *rect;
      if (wparam == 1) delete rect;  // posted by Invalidate
      RedrawRect(copy, static_cast<int>(wparam));
      if (wparam == 1) return 0;
      break;
    }
    case EXM_MOVED:
      return OnMoved(reinterpret_cast<ExControl*>(wparam), lparam);
    case EXM_RELAY: {
      auto* block = reinterpret_cast<RelayBlock*>(lparam);
      if (block == nullptr) return 0;
      auto* control = reinterpret_cast<ExControl*>(wparam);
      const RelayBlock event = *block;
      if (event.posted) delete block;
      return Owns(control) ? DispatchEvent(control, event.code, event.wparam, event.lparam) : 0;
    }
    default:
      break;
  }
  return CallPrevious(message, wparam, lparam);
}

// --- attaching ----------------------------------------------------------

bool ExHost::AttachWindow(HWND window, const AttachOptions& options) {
  if (window == nullptr || !IsWindow(window) || window == window_) return false;
  // One window per host, one host per window.
  if (previousProc_ != nullptr || FromWindow(window) != nullptr) return false;

  alpha_ = options.alpha.value_or(-1);
  imageMode_ = options.imageMode.value_or(0);
  borderStyle_ = options.borderStyle.value_or(7);
  LONG windowStyle = GetWindowLongW(window, GWL_STYLE);
  resizable_ = options.resizable.value_or((windowStyle & WS_THICKFRAME) != 0 ? 1 : 0);
  dragAnywhere_ = options.dragAnywhere.value_or(1);
  frameEdge_ = options.frameEdge.value_or(1);
  if (options.blur) {
    blur_ = alpha_ != -1 ? *options.blur : 0;
  } else {
    blur_ = ToolkitWindowsMajorVersion() == 6 ? 1 : 0;
  }
  shareWindow_ = options.shareWindow.value_or(nullptr);
  nineGrid_ = options.nineGrid.value_or(RECT{});

  int style = options.style.value_or(0);
  if (!options.style || style != 0) windowStyle |= WS_SYSMENU;
  if (!options.style || (style & kStyleDefaultCaption) != 0) {
    style |= kStyleIcon | kStyleTitle | kStyleClose;
    if ((windowStyle & WS_MAXIMIZEBOX) != 0) style |= kStyleMaximize;
    if ((windowStyle & WS_MINIMIZEBOX) != 0) style |= kStyleMinimize;
  }
  style |= kStyleShadow;
  style_ = style;
  windowStyle |= WS_POPUP;

  window_ = window;
  SetPropW(window, kHostProperty, this);
  defaultCursor_ = tandrel::DefaultCursor();
  if (defaultCursor_ == nullptr) defaultCursor_ = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));

  windowStyle &= ~(WS_THICKFRAME | WS_DLGFRAME | WS_BORDER);
  if ((style & kStyleMinimize) == 0) windowStyle &= ~WS_MINIMIZEBOX;
  if ((style & kStyleMaximize) == 0) windowStyle &= ~WS_MAXIMIZEBOX;
  SetWindowLongW(window, GWL_STYLE, windowStyle);

  RECT rect{};
  GetWindowRect(window, &rect);
  width_ = rect.right - rect.left;
  height_ = rect.bottom - rect.top;
  windowDc_ = ::tandrel::WindowDc(window);
  MakeSurfaces();

  if (alpha_ != -1) {
    SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
  }

  queue_.Init(window, this, Graphics());
  previousProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Entry)));
  // The frame went away: let the window recompute its client area (all of it now).
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  suspended_ = 1;
  if (style_ != 0) CreateCaption();
  suspended_ = 0;

  std::optional<std::span<const std::uint8_t>> bytes;
  if (options.skin) bytes = std::span<const std::uint8_t>(*options.skin);
  RebuildSkin(bytes, options.background, 2, false);
  if (alpha_ != -1) Present();

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  tooltip_.reset(CreateWindowExW(0, L"tooltips_class32", L"",
                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr));
  if (tooltip_) {
    SetWindowPos(tooltip_.get(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  }
  // The record's own size: the 32-bit record is smaller than the 64-bit one.
  toolInfo_ = TTTOOLINFOW{};
  toolInfo_.cbSize = sizeof(TTTOOLINFOW);
  toolInfo_.uFlags = TTF_SUBCLASS;
  toolInfo_.hwnd = window;
  toolInfo_.uId = 0;
  if (tooltip_) SendMessageW(tooltip_.get(), TTM_SETMAXTIPWIDTH, 0, 1024);

  if (resizable_ == 1) {
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_THICKFRAME);
  }
  return true;
}

void ExHost::CreateCaption() {
  const CaptionFactory& factory = Factory();
  if ((style_ & kStyleIcon) != 0 && factory.makeIcon) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_SMALL, 0));
    if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window_, GCLP_HICONSM));
    icon_ = factory.makeIcon(window_, icon, Rect{11, 11, 16, 16});
  }
  if ((style_ & kStyleTitle) != 0 && factory.makeTitle) {
    wchar_t text[513] = {};
    GetWindowTextW(window_, text, 513);
    title_ = factory.makeTitle(window_, WideToGbk(text), Rect{0, 9, 0, 18});
  }
  if (factory.makeCaptionButton) {
    float x = static_cast<float>(width_ - 12);
    for (int bit : kCaptionButtonBits) {
      if ((style_ & bit) == 0) continue;
      const float width = bit == kStyleClose ? 39.0f : 28.0f;
      x -= width;
      auto button = factory.makeCaptionButton(window_, bit, Rect{x, 7, width, 19});
      if (button) {
        captionButtons_.push_back(button.get());
        captionOwned_.push_back(std::move(button));
      }
    }
  }
}

void ExHost::LayoutCaption() {
  if (style_ == 0) return;
  float x = static_cast<float>(width_ - 5);
  if ((style_ & kStyleClose) != 0) x -= 12;
  for (ExControl* button : captionButtons_) {
    x -= 28;
    button->Move(x, 7.0f, std::nullopt, std::nullopt, false);
  }
  if ((style_ & kStyleTitle) != 0 && title_) {
    const float t = (style_ & kStyleIcon) != 0 ? 28.0f : 11.0f;
    title_->Move(t, 10.0f, x - t, 20.0f, false);
  }
}

void ExHost::Detach(HWND window) {
  if (previousProc_ == nullptr) return;
  suspended_ = 1;
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
  queue_.Clear();
  while (firstTop_ != nullptr) {
    ExControl* control = firstTop_;
    control->Destroy();
    if (firstTop_ == control) control->Unlink();  // never loop on a control that stays
  }
  // Posted repaint rectangles and relayed events own heap blocks.
  MSG pending;
  while (PeekMessageW(&pending, window, EXM_REDRAWRECT, EXM_REDRAWRECT, PM_REMOVE)) {
    if (pending.wParam == 1) delete reinterpret_cast<Rect*>(pending.lParam);
  }
  while (PeekMessageW(&pending, window, EXM_RELAY, EXM_RELAY, PM_REMOVE)) {
    auto* block = reinterpret_cast<RelayBlock*>(pending.lParam);
    if (block != nullptr && block->posted) delete block;
  }
  if (tooltip_) {
    SendMessageW(tooltip_.get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo_));
    tooltip_.reset();
  }
  if (pressing_ != 0 || tracking_ != 0) {
    pressing_ = 0;
    tracking_ = 0;
    ReleaseCapture();
  }
  pressed_ = focus_ = hover_ = keyFocus_ = nullptr;
  firstTop_ = lastTop_ = nullptr;
  style_ = 0;
  ReleaseSurfaces();
  windowDc_.reset();
  mnemonics_.clear();
  captionButtons_.clear();
  captionOwned_.clear();
  icon_.reset();
  title_.reset();
  live_.clear();
  deferred_.clear();
  RemovePropW(window, kHostProperty);
  previousProc_ = nullptr;
  window_ = nullptr;
  suspended_ = 0;
}

void ExHost::ForgetControl(ExControl* control) noexcept {
  if (pressed_ == control) {
    pressed_ = nullptr;
    pressing_ = 0;
  }
  if (focus_ == control) focus_ = nullptr;
  if (hover_ == control) hover_ = nullptr;
  if (keyFocus_ == control) keyFocus_ = nullptr;
  std::erase_if(mnemonics_, [control](const auto& entry) { return entry.first == control; });
  std::erase(captionButtons_, control);
  live_.erase(control);
}

void ExHost::OnSize(HWND window, WPARAM sizeType, LPARAM /*lparam*/) {
  if (sizeType == SIZE_MINIMIZED) return;
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  if (onSize_) onSize_(window, width, height);
  MakeSurfaces();
  queue_.Init(window, this, Graphics());
  RebuildSkin(std::nullopt, backgroundColor_, 0, true);
}

// --- state --------------------------------------------------------------

int ExHost::DragAnywhere(std::optional<int> flag) {
  if (flag) dragAnywhere_ = *flag;
  return dragAnywhere_;
}

int ExHost::BorderStyle(std::optional<int> style) {
  if (style) borderStyle_ = *style;
  return borderStyle_;
}

void ExHost::DefaultCursor(INT_PTR cursor, bool isHandle) {
  defaultCursor_ = isHandle ? reinterpret_cast<HCURSOR>(cursor)
                            : LoadCursorW(nullptr, MAKEINTRESOURCEW(cursor));
}

void ExHost::SetSuspended(bool suspended) {
  suspended_ = suspended ? 1 : 0;
  if (suspended || deferred_.empty()) return;
  std::vector<Rect> rects;
  rects.swap(deferred_);
  for (const auto& rect : rects) Compose(rect, true);
}

LRESULT ExHost::OnMoved(ExControl* control, LPARAM redraw) {
  if (!Owns(control)) return 1;
  DispatchEvent(control, EXM_MOVED, 0, 0);
  if (redraw != 1) return 1;
  if (suspended_ != 0) return 0;
  Compose(control->PreviousBounds(), true);
  Compose(control->bounds_, true);
  return 1;
}

// --- input --------------------------------------------------------------

ExControl* ExHost::HitTest(float x, float y) const noexcept {
  constexpr float kTolerance = 1e-7f;
  auto qualifies = [&](const ExControl* c) {
    const Rect& b = c->bounds_;
    return c->visible_ == 1 && c->disabled_ == 0 && b.x <= x + kTolerance &&
           x < b.x + b.width - kTolerance && b.y <= y + kTolerance &&
           y < b.y + b.height - kTolerance;
  };
  ExControl* found = nullptr;
  for (ExControl* c = lastTop_; c != nullptr;) {
    if (qualifies(c)) {
      found = c;
      c = c->lastChild_;  // look deeper
    } else {
      c = c->previous_;
    }
  }
  return found;
}

void ExHost::EnterSequence(ExControl* control, WPARAM wparam, ExControl* from) {
  DispatchEvent(control, EXM_MOUSEENTER, wparam, reinterpret_cast<LPARAM>(from));
  Callback(onEnter_, control, wparam, reinterpret_cast<LPARAM>(from));
  SetTooltip(control, std::nullopt);
}

void ExHost::ToggleMaximize() {
  PostMessageW(window_, WM_SYSCOMMAND, IsZoomed(window_) ? SC_RESTORE : SC_MAXIMIZE, 0);
  SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void ExHost::OnMouse(UINT message, WPARAM wparam, LPARAM lparam) {
  if (suspended_ != 0 || BorderFilter(message, lparam)) return;
  const float x = static_cast<float>(GET_X_LPARAM(lparam));
  const float y = static_cast<float>(GET_Y_LPARAM(lparam));

  if (pressing_ != 0) {
    ExControl* pressed = pressed_;
    DispatchEvent(pressed, message, reinterpret_cast<WPARAM>(pressed), lparam);
    ExControl* under = nullptr;
    if (message == WM_LBUTTONUP) {
      // The release is reported for the control that holds the press.
      Callback(onRelease_, pressed, wparam, lparam);
      ReleaseCapture();
      under = HitTest(x, y);
      if (under == pressed && under != nullptr) {
        DispatchEvent(under, EXM_CLICK, reinterpret_cast<WPARAM>(under), lparam);
        Callback(onClick_, under, reinterpret_cast<WPARAM>(under), lparam);
      } else {
        if (pressed != nullptr && Owns(pressed) && pressed->visible_ == 1) {
          DispatchEvent(pressed, EXM_MOUSELEAVE, wparam, reinterpret_cast<LPARAM>(under));
          Callback(onLeave_, pressed, wparam, reinterpret_cast<LPARAM>(under));
        }
        EnterSequence(under, wparam, pressed);
      }
      pressing_ = 0;
      pressed_ = nullptr;
    }
    hover_ = under;
    return;
  }

  ExControl* under = HitTest(x, y);
  if (hover_ != nullptr && hover_ != under && hover_->visible_ == 1) {
    ExControl* left = hover_;
    DispatchEvent(left, EXM_MOUSELEAVE, wparam, reinterpret_cast<LPARAM>(under));
    Callback(onLeave_, left, wparam, reinterpret_cast<LPARAM>(under));
  }
  switch (message) {
    case WM_LBUTTONDOWN: {
      HWND focused = GetFocus();
      if (focused != window_) {
        if (focused != nullptr) SendMessageW(focused, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window_), 0);
        SetFocus(window_);
      }
      const bool doubleClick = wparam == DBLCLK_MARK;
      if (under != nullptr) {
        const bool accepted =
            DispatchEvent(under, EXM_QUERYPRESS, 0, 0) != -1 || under->focusable_ == 1;
        if (accepted) {
          Callback(onPress_, under, wparam, lparam);
          pressing_ = 1;
          pressed_ = under;
          if (under->focusable_ == 1 && under != focus_) {
            ExControl* old = focus_;
            focus_ = under;
            keyFocus_ = nullptr;
            DispatchEvent(old, EXM_LOSTFOCUS, wparam, reinterpret_cast<LPARAM>(under));
            Callback(onFocusOut_, old, wparam, reinterpret_cast<LPARAM>(under));
            DispatchEvent(under, EXM_GOTFOCUS, wparam, reinterpret_cast<LPARAM>(old));
            Callback(onFocusIn_, under, wparam, reinterpret_cast<LPARAM>(old));
          }
          if (doubleClick) Callback(onDoubleClick_, under, wparam, lparam);
          SetCapture(window_);
        } else if (doubleClick && under == title_.get() &&
                   (style_ & (kStyleTitle | kStyleMaximize)) == (kStyleTitle | kStyleMaximize)) {
          ToggleMaximize();
        }
        if (pressing_ == 0 && dragAnywhere_ == 1) {
          SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        }
      } else if (doubleClick) {
        if (y < 30 && (style_ & kStyleMaximize) != 0) ToggleMaximize();
      } else if (dragAnywhere_ == 1) {
        SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      }
      break;
    }
    case WM_RBUTTONDOWN:
      Callback(onRightDown_, under, wparam, lparam);
      break;
    case WM_RBUTTONUP:
      Callback(onRightUp_, under, wparam, lparam);
      break;
    case WM_MOUSEMOVE:
      if (under != hover_) EnterSequence(under, wparam, hover_);
      break;
    default:
      break;
  }
  if (under != nullptr && Owns(under)) DispatchEvent(under, message, wparam, lparam);
  hover_ = under;
}

bool ExHost::BorderFilter(UINT message, LPARAM lparam) {
  if (resizable_ != 1 || pressing_ != 0 ||
      (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN) || IsZoomed(window_)) {
    return false;
  }
  const int x = GET_X_LPARAM(lparam);
  const int y = GET_Y_LPARAM(lparam);
  const int w = width_;
  const int h = height_;
  int zone = 0;
  int cursor = 0;  // IDC_* as a number: the wide loader takes it
  if (y <= 7) {
    if (x <= 9) {
      zone = WMSZ_TOPLEFT, cursor = kSizeNwse;
    } else if (x <= w - 10) {
      zone = WMSZ_TOP, cursor = kSizeNs;
    } else {
      zone = WMSZ_TOPRIGHT, cursor = kSizeNesw;
    }
  } else if (y <= h - 10) {
    if (x <= 7) {
      zone = WMSZ_LEFT, cursor = kSizeWe;
    } else if (x > w - 10) {
      zone = WMSZ_RIGHT, cursor = kSizeWe;
    }
  } else {
    if (x < 10) {
      zone = WMSZ_BOTTOMLEFT, cursor = kSizeNesw;
    } else if (x <= w - 10) {
      zone = WMSZ_BOTTOM, cursor = kSizeNs;
    } else {
      zone = WMSZ_BOTTOMRIGHT, cursor = kSizeNwse;
    }
  }
  if (zone == 0) return false;
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(cursor)));
  if (hover_ != nullptr) {
    ExControl* left = hover_;
    hover_ = nullptr;
    DispatchEvent(left, EXM_MOUSELEAVE, 0, 0);
  }
  if (message == WM_LBUTTONDOWN) {
    SendMessageW(window_, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(zone), 0);
  }
  return true;
}

void ExHost::OnKeyDown(UINT /*message*/, WPARAM key, LPARAM lparam) {
  ExControl* focused = focus_;
  const LRESULT answer = DispatchEvent(focused, WM_KEYDOWN, key, lparam);
  if (focused != nullptr && answer != -1) return;
  if (key == VK_TAB) {
    ExControl* start = focus_ != nullptr ? focus_ : firstTop_;
    if (start == nullptr) return;
    while (start->parent_ != nullptr) start = start->parent_;
    ExControl* candidate = start->next_ != nullptr ? start->next_ : firstTop_;
    ExControl* c = candidate;
    do {
      if (c->visible_ != 0 && c->focusable_ == 1 && c->kind_ != kKindCaptionButton &&
          c->disabled_ == 0) {
        if (c != focus_) FocusControl(c, true);
        return;
      }
      c = c->next_ != nullptr ? c->next_ : firstTop_;
    } while (c != nullptr && c != candidate);
  } else if (key == VK_RETURN || key == VK_SPACE) {
    ExControl* target = focus_;
    if (target != nullptr && target->visible_ != 0 && target->disabled_ == 0) {
      DispatchEvent(target, EXM_CLICK, 0, 0);
      Callback(onClick_, target, 0, 0);
    }
  }
}

int ExHost::OnSysChar(UINT message, WPARAM wparam, LPARAM lparam) {
  DispatchEvent(focus_, message, wparam, lparam);
  const auto typed = static_cast<wchar_t>(wparam);
  for (const auto& [control, letter] : mnemonics_) {
    if (!MatchesAccessKey(letter, typed)) continue;
    if (control->visible_ == 0 || control->disabled_ != 0) continue;
    ExControl* target = control;  // the list may change inside the handlers
    DispatchEvent(target, EXM_CLICK, 0, 0);
    Callback(onClick_, target, wparam, lparam);
    return 1;
  }
  return 0;
}

int ExHost::SetMnemonic(ExControl* control, wchar_t letter) {
  auto entry = std::find_if(mnemonics_.begin(), mnemonics_.end(),
                            [control](const auto& e) { return e.first == control; });
  if (letter == 0) {
    if (entry != mnemonics_.end()) mnemonics_.erase(entry);
  } else if (entry != mnemonics_.end()) {
    entry->second = letter;
  } else if (Owns(control)) {
    mnemonics_.emplace_back(control, letter);
  }
  return 1;
}

void ExHost::FocusControl(ExControl* control, bool byKeyboard) {
  if (control == nullptr || !Owns(control) || control->disabled_ != 0 ||
      control->visible_ == 0 || control->focusable_ == 0 ||
      control->kind_ == kKindCaptionButton || control == focus_) {
    return;
  }
  ExControl* old = focus_;
  focus_ = control;
  keyFocus_ = nullptr;
  if (old != nullptr) old->SendEvent(EXM_LOSTFOCUS, 0, reinterpret_cast<LPARAM>(control));
  if (byKeyboard) keyFocus_ = control;
  control->SendEvent(EXM_GOTFOCUS, 0, reinterpret_cast<LPARAM>(old));
}

void ExHost::SetTooltip(ExControl* control, std::optional<std::string> text) {
  if (control == nullptr || !tooltip_) return;
  HWND tooltip = tooltip_.get();
  SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo_));
  std::string tip = text ? std::move(*text) : control->tooltip_;
  if (tip.empty()) return;
  const Rect& b = control->bounds_;
  toolInfo_.rect = RECT{static_cast<LONG>(b.x), static_cast<LONG>(b.y),
                        static_cast<LONG>(b.x + b.width), static_cast<LONG>(b.y + b.height)};
  toolText_ = GbkToWide(tip);
  toolInfo_.lpszText = toolText_.data();
  const auto info = reinterpret_cast<LPARAM>(&toolInfo_);
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, info);
  SendMessageW(tooltip, TTM_NEWTOOLRECTW, 0, info);
  SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, info);
}

void ExHost::RedrawRect(const Rect& rect, int mode) { queue_.Add(rect, mode); }

}  // namespace tandrel

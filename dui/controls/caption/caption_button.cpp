/*
 * Draws each caption button as a cell cut from the toolkit's caption-button image.
 * CaptionButtonCell maps an identifier bit and a look to a cell rectangle, and Paint scales that
 * cell by the artwork factor and stretches it over the control. HandleEvent turns mouse press,
 * release, enter and leave into looks, with a cross-fade on hover changes. On a click it posts
 * close, maximise or restore, or minimise to the window for identifiers 4, 8 and 16. state_ keeps
 * the last look drawn, so a repeated look is skipped unless forced.
 */
#include "dui/controls/caption/caption_button.h"

#include "base/text_conversion.h"
#include "dui/controls/paint_routines.h"
#include "dui/core/accessible_text.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"

namespace tandrel {

namespace {

// Left edges of the normal, hot and pressed cells of one button.
struct CellColumns {
  int normal;
  int hot;
  int pressed;
};

// Every cell starts 2 pixels down the image and is 19 pixels high.
constexpr float kCellTop = 2;
constexpr float kCellHeight = 19;

}  // namespace

// For example, identifier 16 with the hot look gives Rect{323, 2, 28, 19}, and identifier 4 with
// the pressed look gives Rect{80, 2, 39, 19}.
Rect CaptionButtonCell(int identifier, int state, bool maximised) noexcept {
  CellColumns columns{};
  int width = kCaptionButtonWidth;
  switch (identifier) {
    case 4:
      columns = {0, 40, 80};
      width = kCloseButtonWidth;
      break;
    case 8:
      // Button 8 has two sets of cells: the restore set while maximised and the maximise set
      // otherwise.
      columns = maximised ? CellColumns{207, 236, 265} : CellColumns{120, 149, 178};
      break;
    case 16:
      columns = {294, 323, 352};
      break;
    case 32:
      columns = {381, 410, 439};
      break;
    case 64:
      columns = {468, 497, 526};
      break;
    case 128:
      columns = {555, 584, 613};
      break;
    case 256:
      columns = {642, 671, 700};
      break;
    default:
      // Paint sees the empty rectangle's zero width and draws nothing.
      return Rect{};
  }
  int x = 0;
  switch (state) {
    case kCaptionNormal:
    case 3:
    case -1:
      x = columns.normal;
      break;
    case kCaptionHot:
      x = columns.hot;
      break;
    case kCaptionPressed:
      x = columns.pressed;
      break;
    default:
      return Rect{};
  }
  return Rect{static_cast<float>(x), kCellTop, static_cast<float>(width), kCellHeight};
}

ExControl* ExCaptionButton::Create(ControlParent parent, int left, int top, int width, int height,
                                   int identifier, std::optional<int> visible) {
  identifier_ = identifier;
  state_ = kCaptionNormal;
  return Attach(parent, {.bounds = MakeRect(left, top, width, height),
                         .kind = ControlKind::kCaptionButton,
                         .visible = visible.value_or(1),
                         .focusable = 0,
                         .frameInterval = 60});
}

void ExCaptionButton::Paint(int state, bool force, int frameCount) {
  // A repeat of the drawn look is skipped unless forced. WM_PAINT forces the draw, because state_
  // often already equals the normal look.
  if (state == state_ && !force) return;
  ArmTransition(frameCount);
  {
    PaintScope paint(*this);
    // If the scope cannot paint, state_ keeps the old look, so a later call with the same look
    // still draws.
    if (!paint) return;
    // IsZoomed is read at paint time, so button 8 shows whichever cell matches the window now.
    const Rect cell = CaptionButtonCell(identifier_, state, IsZoomed(Window()) != FALSE);
    const ArtworkScale scale = Scale().Artwork();
    Gdiplus::GpImage* artwork = CaptionButtonImage(scale);
    if (artwork != nullptr && cell.width > 0) {
      const Rect whole = Bounds();
      // Cell coordinates are at base scale and get multiplied up to address the scaled image. At a
      // factor of 2, the cell {323, 2, 28, 19} becomes {646, 4, 56, 38}.
      const auto f = static_cast<float>(ArtworkFactor(scale));
      gdip::DrawImagePart(paint.graphics(), artwork, Gdiplus::RectF(0, 0, whole.width, whole.height),
                          Gdiplus::RectF(cell.x * f, cell.y * f, cell.width * f, cell.height * f));
    }
  }
  state_ = state;
}

LRESULT ExCaptionButton::HandleEvent(const ControlEvent& event) {
  switch (event.code) {
    case WM_DESTROY:
      // Clearing the identifier on destroy means no window command matches any more.
      identifier_ = 0;
      state_ = kCaptionNormal;
      break;
    case WM_PAINT:
      Paint(kCaptionNormal, true);
      break;
    case WM_LBUTTONDOWN:
      Paint(kCaptionPressed);
      break;
    case WM_LBUTTONUP:
      Paint(kCaptionHot);
      break;
    case EXM_MOUSEENTER:
      Paint(kCaptionHot, false, 3);
      break;
    case EXM_MOUSELEAVE:
      Paint(kCaptionNormal, false, 4);
      break;
    case EXM_CLICK: {
      // A disabled button ignores clicks.
      if (Disabled() != 0) break;
      HWND window = Window();
      if (identifier_ == 4) {
        PostMessageW(window, WM_CLOSE, 0, 0);
      } else if (identifier_ == 8) {
        // A maximised window is restored; any other window is maximised.
        PostMessageW(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, 0);
      } else if (identifier_ == 16 && !IsIconic(window)) {
        PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      }
      break;
    }
    case EXM_QUERYPRESS:
      // EXM_QUERYPRESS is the only event answered with something other than -1.
      return 0;
    case EXM_MOVED:
      // Button 8 is redrawn on EXM_MOVED, so its cell follows the window's zoom state.
      if (identifier_ == 8) Paint(kCaptionNormal, true);
      break;
    default:
      break;
  }
  return -1;
}

// ---- accessibility ----

// Named by what they do: "关闭", "最大化" or "还原", "最小化", "窗口菜单";
// the free buttons by their tooltip.
std::wstring ExCaptionButton::AccName() const {
  std::wstring own;
  if (identifier_ == static_cast<int>(CaptionStyle::kClose)) {
    own = L"\u5173\u95ed";
  } else if (identifier_ == static_cast<int>(CaptionStyle::kMaximize)) {
    // The zoom state is checked on each query, so the name follows the window.
    own = IsZoomed(Window()) ? L"\u8fd8\u539f" : L"\u6700\u5927\u5316";
  } else if (identifier_ == static_cast<int>(CaptionStyle::kMinimize)) {
    own = L"\u6700\u5c0f\u5316";
  } else if (identifier_ == static_cast<int>(CaptionStyle::kMenu)) {
    own = L"\u7a97\u53e3\u83dc\u5355";
  } else {
    // Identifiers other than the four named ones take their tooltip, converted from GBK.
    own = GbkToWide(TooltipText());
  }
  return GivenNameOr(std::move(own));
}

DWORD ExCaptionButton::AccState() const {
  return ExControl::AccState() | (HeldByMouse() ? STATE_SYSTEM_PRESSED : 0);
}

std::wstring ExCaptionButton::AccDefaultAction() const { return kPressAction; }

}  // namespace tandrel

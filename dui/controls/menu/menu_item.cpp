/*
 * Shows one popup-menu row as a control in the popup's host and keeps its own copy of a MenuItem.
 * Mouse entry highlights the row, takes the focus from a row holding an open submenu, and starts a
 * one-shot timer. When the timer fires, CheckSubmenu opens this row's submenu in a nested modal
 * loop or closes another row's submenu. A click goes to Choose, which opens the submenu or closes
 * the whole chain and sends the command or runs the routine. The open submenu and its owning row
 * are recorded on the popup window and shared by all the rows; the host's focus marks the row that
 * holds a submenu.
 */
#include "dui/controls/menu/menu_item_p.h"

#include <cmath>
#include <span>
#include <utility>

#include "dui/controls/access_key.h"
#include "dui/controls/control_setup.h"
#include "dui/controls/menu/menu_tick_artwork_150_p.h"
#include "dui/controls/menu/menu_tick_artwork_200_p.h"
#include "dui/controls/menu/menu_tick_artwork_p.h"
#include "dui/controls/paint_routines.h"
#include "dui/core/accessible_text.h"
#include "dui/core/control_word.h"
#include "dui/core/drawing.h"
#include "dui/core/events.h"
#include "dui/core/host.h"
#include "dui/controls/menu/menu.h"
#include "dui/controls/menu/menu_popup_p.h"
#include "dui/controls/menu/menu_window_p.h"
#include "dui/core/toolkit_window.h"

namespace tandrel {

namespace {

// The tick artwork for the DPI's scale; k100, and any value the switch does not list, fall back to
// the 100% bytes.
std::span<const std::uint8_t> TickArtwork(ArtworkScale scale) noexcept {
  switch (scale) {
    case ArtworkScale::k150: return kMenuTickArtwork150;
    case ArtworkScale::k200: return kMenuTickArtwork200;
    case ArtworkScale::k100: break;
  }
  return kMenuTickArtwork;
}

}  // namespace

namespace {

constexpr Argb kSeparatorColor = ArgbFromRgb(0xCCC3B7);
// Text colour on a highlight, picked by whether the highlight background is dark or light.
constexpr Argb kHighlightText = 0xFEFFFFFF;
constexpr Argb kHighlightTextOnLight = 0xE6000000;
constexpr Argb kArrowPlain = 0x78000000;
constexpr Argb kArrowHighlighted = 0xE6FFFFFF;
constexpr int kHighlightAlpha = 225;
constexpr int kTrimmingEllipsis = 3;
constexpr int kHotkeyPrefixShow = 1;
// The text starts right of the icon column; a submenu item leaves room for its arrow.
constexpr float kTextLeft = 30;
// Width kept free for the arrow, which is drawn between w-8 and w-5.
constexpr float kArrowRoom = 12;
// The icon cell, left in the row.
constexpr Rect kIconCell{2, 1, 20, 20};

// The colour with its alpha scaled (truncated).
Argb ScaleAlpha(Argb colour, double factor) noexcept {
  // The top byte is scaled and truncated, and the RGB is kept: alpha 225 × 0.82 = 184.5 gives 184.
  const auto alpha = static_cast<Argb>(static_cast<double>(colour >> 24) * factor);
  return (alpha << 24) | (colour & 0x00FFFFFFu);
}

void DrawLineIn(Gdiplus::GpGraphics* graphics, Argb colour, float x1, float y1, float x2,
                float y2) {
  // The pen lasts only for this one line.
  PenHandle pen = MakePen(graphics, colour);
  gdip::DrawLine(graphics, pen.get(), x1, y1, x2, y2);
}

}  // namespace

ExControl* ExMenuItem::Create(ControlParent parent, int left, int top, int width, int height,
                              const MenuItem& item, std::optional<int> visible) {
  // A second Create returns the existing control and does not copy the item again. The copy means
  // later edits to the menu's list never reach a row that is already shown.
  if (Handle() != nullptr) return Handle();
  item_ = item;
  highlighted_ = false;
  format_ = MakeTextFormat(kOneLineFormatFlags, Gdiplus::StringAlignmentNear, kTrimmingEllipsis,
                           kHotkeyPrefixShow);
  return Attach(parent, {.bounds = MakeRect(left, top, width, height),
                         .kind = ControlKind::kMenuItem,
                         .visible = visible.value_or(1)});
}

MenuItem ExMenuItem::Item(std::optional<MenuItem> item) {
  return RunOnWindowThread([&] {
    // The replacement and the copy it returns are both done inside one RunOnWindowThread call.
    if (item) item_ = std::move(*item);
    return item_;
  });
}

LRESULT ExMenuItem::HandleEvent(const ControlEvent& event) {
  switch (event.code) {
    case WM_CREATE:
      // The access key marked by "&" goes to the popup's host; the row is then drawn plain.
      RegisterAccessKey(*this, item_.text);
      Paint(false);
      break;
    case WM_PAINT:
      // Repaints the last drawn state, so a highlighted row stays highlighted.
      Paint(highlighted_);
      break;
    case WM_DESTROY:
      // The timer stops first, so no WM_TIMER can reach an item that has been emptied. Emptying
      // the item also releases the routine and anything it holds.
      timer_.reset();
      item_ = MenuItem{};
      format_.reset();
      break;
    case WM_TIMER:
      // Each timer fires only once; CheckSubmenu may start another one at kRecheckMs.
      timer_.reset();
      CheckSubmenu(false);
      break;
    case EXM_MOUSEENTER: {
      ExHost* host = Host();
      if (ExControl* focused = host != nullptr ? host->Focus() : nullptr) {
        // The item whose submenu is open stops looking chosen.
        host->ClearFocus();
        DispatchEvent(focused, EXM_MOUSELEAVE, 0, 0);
      }
      Paint(true);
      // After 500 ms of rest, CheckSubmenu either opens this row's submenu or closes the other
      // row's submenu.
      RestartTimer(kOpenDelayMs);
      break;
    }
    case EXM_MOUSELEAVE:
      Paint(false);
      break;
    case EXM_GOTFOCUS:
      // Chosen by the keyboard (or holding its open submenu): highlighted.
      Paint(true);
      break;
    case EXM_LOSTFOCUS:
      Paint(false);
      break;
    case EXM_CLICK:
      Choose();
      break;
    default:
      break;
  }
  // Also the answer to EXM_QUERYDIMMED: a disabled item is composed at half alpha.
  return -1;
}

// ---- accessibility ----

LONG ExMenuItem::AccRole() const {
  return item_.type == MenuItemKind::kSeparator ? ROLE_SYSTEM_SEPARATOR : ROLE_SYSTEM_MENUITEM;
}

std::wstring ExMenuItem::AccName() const { return GivenNameOr(AccessibleNameOfCaption(item_.text)); }

std::wstring ExMenuItem::AccKeyboardShortcut() const { return AccessibleShortcutOfCaption(item_.text); }

DWORD ExMenuItem::AccState() const {
  DWORD state = ExControl::AccState();
  // These bits are added to the base control's state, which already reports a disabled row.
  if (item_.state == kMenuItemTicked) state |= STATE_SYSTEM_CHECKED;
  if (item_.type == MenuItemKind::kSubmenu) state |= STATE_SYSTEM_HASPOPUP;
  if (highlighted_) state |= STATE_SYSTEM_HOTTRACKED;
  return state;
}

std::wstring ExMenuItem::AccDefaultAction() const {
  return item_.type == MenuItemKind::kSeparator ? std::wstring() : kExecuteAction;
}

// Chosen once the client's call has returned: choosing closes the popup.
bool ExMenuItem::DoAccDefaultAction() {
  // A separator returns false and posts nothing; otherwise the result is whether the post
  // succeeded.
  return item_.type != MenuItemKind::kSeparator && PostEvent(EXM_CLICK, 0, 0);
}

void ExMenuItem::RestartTimer(UINT intervalMs) {
  timer_.reset();  // before the new one: stopping later would kill the same identifier
  timer_ = StartTimer(Window(), ControlWord<UINT_PTR>(this), intervalMs);
}

void ExMenuItem::Choose() {
  HWND popup = Window();
  ExHost* host = Host();
  if (popup == nullptr || host == nullptr) return;
  if (item_.type == MenuItemKind::kSubmenu) {
    // A submenu row sets the hover to itself so the hover check in CheckSubmenu passes, then
    // checks at once.
    host->SetHover(this);
    CheckSubmenu(true);
    return;
  }
  if (item_.type != MenuItemKind::kCommand) return;
  // The chain closes once this message has run; the item is still whole until then.
  ShowWindow(popup, SW_HIDE);
  // The root is the first popup of the chain; its parent is the window that showed the menu.
  // Posting WM_CLOSE there closes every popup after this message has been handled.
  HWND root = MenuRoot(popup);
  HWND owner = root != nullptr ? GetParent(root) : nullptr;
  if (owner != nullptr) SetForegroundWindow(owner);
  if (root != nullptr) PostMessageW(root, WM_CLOSE, 0, 0);
  if (item_.commandFlag != 0) {
    // The command goes synchronously as WPARAM, and LPARAM names the control recorded when the
    // chain opened: the focused control, or the one under the mouse.
    SendMessageW(owner, WM_COMMAND, item_.command,
                 reinterpret_cast<LPARAM>(MenuEventControl(root)));
  } else if (item_.routine) {
    // The routine runs from a local copy, so it can replace or clear item_ while it is running.
    const std::function<void()> routine = item_.routine;
    routine();
  }
}

void ExMenuItem::CheckSubmenu(bool fromClick) {
  HWND popup = Window();
  ExHost* host = Host();
  if (popup == nullptr || host == nullptr) return;
  // While any submenu of this popup is open, the call only looks after that submenu, and never
  // opens a second one.
  if (HWND submenu = OpenSubmenu(popup)) {
    POINT cursor{};
    GetCursorPos(&cursor);
    if (WindowFromPoint(cursor) == submenu) {
      // On its way into the submenu: its item stays chosen.
      if (ExControl* active = ActiveSubmenuItem(popup); host->Owns(active)) {
        // The row that owns the submenu keeps the focus. Its mouse-leave repaint still draws it
        // lit, because a focused submenu row counts as lit.
        host->FocusControl(active, false);
        DispatchEvent(active, EXM_MOUSELEAVE, 0, 0);
      }
    } else if (ControlAtPoint(popup) != ActiveSubmenuItem(popup)) {
      SetForegroundWindow(GetWindow(submenu, GW_OWNER));
      SetOpenSubmenu(popup, nullptr);
      PostMessageW(submenu, WM_CLOSE, 0, 0);
      if (fromClick) {
        // The record is already cleared, so the immediate check can open this row's submenu; from
        // the timer the check comes 300 ms later.
        CheckSubmenu(false);
      } else {
        RestartTimer(kRecheckMs);
      }
    }
    return;
  }
  // A submenu opens only for the hovered row, and only if it is a submenu row with a menu.
  if (host->Hover() != this || item_.type != MenuItemKind::kSubmenu || item_.submenu == nullptr) return;
  host->FocusControl(this, false);
  Paint(false);  // drawn highlighted: it has the focus
  // This record is what later checks compare the cursor's row against.
  SetActiveSubmenuItem(popup, this);
  ExMenu* submenu = item_.submenu;
  submenu->Popup(popup);  // returns when the submenu has closed
}

void ExMenuItem::Paint(bool highlighted) {
  {
    PaintScope paint(*this);
    // When painting fails, highlighted_ keeps its old value; it is set only once the scope has
    // finished drawing.
    if (!paint) return;
    PaintContent(paint.graphics(), paint.area().width, paint.area().height, highlighted);
  }
  highlighted_ = highlighted;
}

void ExMenuItem::PaintContent(Gdiplus::GpGraphics* graphics, float w, float h,
                              bool highlighted) {
  if (item_.type == MenuItemKind::kSeparator) {
    // A separator is one line at y 1 from x 0 to w-3, with no text or icon.
    DrawLineIn(graphics, kSeparatorColor, 0, 1, w - 3, 1);
    return;
  }
  const bool submenu = item_.type == MenuItemKind::kSubmenu;
  const bool lit = highlighted || (submenu && HasFocus());
  Argb textColour = item_.textColor;
  if (lit) {
    const Argb background = item_.highlightColor != 0
                                ? item_.highlightColor
                                : ArgbFromRgb(MenuOwnerBackground(Window()), kHighlightAlpha);
    textColour = IsDarkColor(background) ? kHighlightText : kHighlightTextOnLight;
    FillSolid(graphics, Rect{0, 0, w, h}, background);
    // The border is the fill at 0.82 of its alpha.
    PenHandle pen = MakePen(graphics, ScaleAlpha(background, 0.82));
    gdip::DrawRectangle(graphics, pen.get(), Gdiplus::RectF(0, 0, w - 1, h - 1));
  }

  Gdiplus::GpFont* font = DefaultFont();
  // If the font's height is not available, 12 is used.
  const float fontHeight = gdip::FontHeight(font, graphics).value_or(12.0f);
  // The text is centred downward and truncated: for h 22 and a font height of 15, (22-15)/2+1 =
  // 4.5 gives a top of 4, leaving a text box 18 high.
  const float top = static_cast<float>(static_cast<int>((h - fontHeight) / 2 + 1));
  const Rect text{kTextLeft, top, w - kTextLeft - (submenu ? kArrowRoom : 0), h - top};
  DrawTextWithEffect(graphics, text, item_.text, font, textColour, format_.get(), item_.effect,
                     item_.effectColor);

  if (submenu) {
    const Argb arrow = lit ? kArrowHighlighted : kArrowPlain;
    const Gdiplus::PointF points[] = {
        {w - 8, h / 2 - 4.5f}, {w - 5, h / 2 - 1}, {w - 8, h / 2 + 2.5f}};
    SolidBrushHandle brush = gdip::CreateSolidBrush(arrow);
    gdip::FillPolygon(graphics, brush.get(), points, 3);
    PenHandle pen = MakePen(graphics, ScaleAlpha(arrow, 0.8));
    gdip::DrawPolygon(graphics, pen.get(), points, 3);
  }

  // The tick and the icon's copies come drawn at the DPI's scale; they keep their logical size.
  const ArtworkScale wanted = Scale().Artwork();
  // A ticked row shows the built-in tick in place of its own image.
  const ChosenArtwork chosen = item_.state == kMenuItemTicked
                                   ? ChosenArtwork{TickArtwork(wanted), wanted}
                                   : ChooseArtwork(item_.image, item_.scaledImages, wanted);
  const ArtworkScale scale = chosen.scale;
  const std::span<const std::uint8_t> bytes = chosen.bytes;
  if (!bytes.empty()) {
    // Clipping to the 20×20 cell stops a larger image from spilling into the text.
    gdip::ClipToRect(graphics, ToRectF(kIconCell));
    if (ImageHandle image = ImageFromBytes(bytes)) {
      if (scale == ArtworkScale::k100) {
        DrawImageAt(graphics, image.get(), kIconCell, true);
      } else {
        const auto f = static_cast<float>(ArtworkFactor(scale));
        // Artwork drawn at scale is shrunk back to logical size and centred: with a factor of 2, a
        // 32-pixel image is 16 wide and starts at x 2 + round(2) = 4.
        const auto w = static_cast<float>(ImageWidth(image.get())) / f;
        const auto h = static_cast<float>(ImageHeight(image.get())) / f;
        const Rect placed{kIconCell.x + std::round((kIconCell.width - w) / 2),
                          kIconCell.y + std::round((kIconCell.height - h) / 2), w, h};
        gdip::DrawImage(graphics, image.get(), ToRectF(placed));
      }
    }
    gdip::ResetClip(graphics);
  }
}

}  // namespace tandrel

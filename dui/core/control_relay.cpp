// Events to and from a control: delivery on the window's thread, events
// relayed there from anywhere, and repaint requests.
#include "dui/core/control.h"

#include <memory>

#include "dui/core/host.h"
#include "dui/core/posted_payload.h"

namespace tandrel {

LRESULT DispatchEvent(ExControl* control, UINT code, WPARAM wparam, LPARAM lparam) {
  if (control == nullptr) return 0;
  const LRESULT result = control->HandleEvent(code, wparam, lparam);
  // At most one bound routine; one bound to WM_LBUTTONDBLCLK runs for a press
  // marked as the second press of a double click.
  EventRoutine routine;
  for (const auto& [bound, candidate] : control->Handlers()) {
    const bool match = bound == WM_LBUTTONDBLCLK
                           ? (code == WM_LBUTTONDOWN && wparam == DBLCLK_MARK)
                           : bound == code;
    if (match) {
      routine = candidate;  // a copy: the routine may rebind or destroy the control
      break;
    }
  }
  if (routine) routine(control->Parent(), control, code, wparam, lparam);
  return result;
}

void ExControl::Repaint() { SendEvent(WM_PAINT, 0, 0); }

void ExControl::Invalidate() {
  HWND window = window_;
  if (window == nullptr) return;
  // Posted with a copy that the host adopts. The live bounds may change before it runs.
  PostWithPayload(window, EXM_REDRAWRECT, 1,
                  std::make_unique<Rect>(RunOnWindowThread([this] { return bounds_; })));
}

LRESULT ExControl::SendEvent(UINT code, WPARAM wparam, LPARAM lparam) {
  HWND window = window_;
  if (window == nullptr) return 0;
  RelayBlock block{code, wparam, lparam, false, serial_};
  return SendMessageW(window, EXM_RELAY, reinterpret_cast<WPARAM>(this),
                      reinterpret_cast<LPARAM>(&block));
}

bool ExControl::PostEvent(UINT code, WPARAM wparam, LPARAM lparam) {
  HWND window = window_;
  if (window == nullptr) return false;
  return PostWithPayload(window, EXM_RELAY, reinterpret_cast<WPARAM>(this),
                         std::make_unique<RelayBlock>(RelayBlock{code, wparam, lparam, true, serial_}));
}

}  // namespace tandrel

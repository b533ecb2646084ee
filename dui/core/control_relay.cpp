// Events to and from a control: delivery on the window's thread, events
// relayed there from anywhere, and repaint requests.
#include "dui/core/control.h"

#include <memory>

#include "dui/core/control_word.h"
#include "dui/core/host.h"
#include "dui/core/posted_payload.h"

namespace tandrel {

LRESULT DispatchEvent(ExControl* control, UINT code, WPARAM wparam, LPARAM lparam) {
  if (control == nullptr) return 0;
  return DispatchEvent(control, DecodeEvent(code, wparam, lparam));
}

LRESULT DispatchEvent(ExControl* control, ControlEvent event) {
  if (control == nullptr) return 0;
  if (event.mouse) {
    // The wheel's point is on the screen, the buttons' in the client area.
    if (event.code == WM_MOUSEWHEEL && control->Window() != nullptr) {
      ScreenToClient(control->Window(), &event.mouse->client);
      event.mouse->client = control->Scale().LogicalPointOf(event.mouse->client);
    }
    event.mouse->local = control->LocalPoint(event.mouse->client);
  }
  const LRESULT result = control->HandleEvent(event);
  if (event.code == EXM_GOTFOCUS) control->AnnounceFocus();
  // At most one bound routine. One bound under WM_LBUTTONDBLCLK stands for
  // the left press of a double click; a real WM_LBUTTONDBLCLK never comes.
  const bool doubleClick = event.code == WM_LBUTTONDOWN && event.DoubleClick();
  EventRoutine routine;
  for (const auto& [bound, candidate] : control->Handlers()) {
    const bool match = bound == WM_LBUTTONDBLCLK ? doubleClick : bound == event.code;
    if (match) {
      routine = candidate;  // a copy: the routine may rebind or destroy the control
      break;
    }
  }
  if (routine) routine(control->Parent(), control, event.code, event.wparam, event.lparam);
  return result;
}

void ExControl::Repaint() { SendEvent(WM_PAINT, 0, 0); }

void ExControl::Invalidate() {
  HWND window = window_;
  if (window == nullptr) return;
  // Posted with a copy that the host adopts. The live bounds may change before it runs.
  PostWithPayload(window, EXM_REDRAWPOSTED, 0,
                  std::make_unique<Rect>(RunOnWindowThread([this] { return bounds_; })));
}

LRESULT ExControl::SendEvent(UINT code, WPARAM wparam, LPARAM lparam) {
  HWND window = window_;
  if (window == nullptr) return 0;
  RelayBlock block{code, wparam, lparam, serial_};
  return SendMessageW(window, EXM_RELAY, ControlWord<WPARAM>(this),
                      reinterpret_cast<LPARAM>(&block));
}

bool ExControl::PostEvent(UINT code, WPARAM wparam, LPARAM lparam) {
  HWND window = window_;
  if (window == nullptr) return false;
  return PostWithPayload(window, EXM_RELAYPOSTED, ControlWord<WPARAM>(this),
                         std::make_unique<RelayBlock>(RelayBlock{code, wparam, lparam, serial_}));
}

}  // namespace tandrel

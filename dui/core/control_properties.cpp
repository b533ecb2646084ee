// The control's plain properties: shown, enabled, focus, tooltip, bound
// routines, alpha, cursor and tag.
#include "dui/core/control.h"

#include "dui/core/accessible_events.h"
#include "dui/core/host.h"

namespace tandrel {

int ExControl::Visible(std::optional<int> flag) {
  return RunOnWindowThread([&] {
    // Shown is 1 whatever nonzero value comes in: hit testing, composition,
    // Tab and Enter then agree on what is shown.
    const int shown = flag && *flag != 0 ? 1 : 0;
    // Events fire only on a real change of the normalized flag: Visible(5) on a shown control
    // raises nothing.
    if (flag && shown != visible_) {
      visible_ = shown;
      SendEvent(visible_ != 0 ? EXM_SHOWN : EXM_HIDDEN, 0, 0);
      NotifyAccessibleEvent(visible_ != 0 ? AccessibleEvent::kShow : AccessibleEvent::kHide, *this);
      Invalidate();
    }
    return visible_;
  });
}

int ExControl::Disabled(std::optional<int> flag) {
  return RunOnWindowThread([&] {
    // The flag is stored as given, not normalized to 0 or 1.
    if (flag && *flag != disabled_) {
      disabled_ = *flag;
      // A control that becomes enabled or disabled while focused gives up the host's focus and is
      // told so later, by a posted event.
      if (HasFocus() && host_ != nullptr) {
        host_->DropFocus(this);
        PostEvent(EXM_LOSTFOCUS, 0, 0);
      }
      // Posted on every change so any hover state ends.
      PostEvent(EXM_MOUSELEAVE, 0, 0);
      Invalidate();
    }
    return disabled_;
  });
}

int ExControl::Focusable(std::optional<int> flag) {
  return RunOnWindowThread([&] {
    if (flag) focusable_ = *flag;
    return focusable_;
  });
}

bool ExControl::HasFocus() {
  return RunOnWindowThread([this] {
    // A class answers 1 or 0 to EXM_QUERYFOCUS, or -1 to leave the answer to the host. A detached
    // control gets 0 from SendEvent and so reports no focus.
    const LRESULT answer = SendEvent(EXM_QUERYFOCUS, 0, 0);
    if (answer != -1) return answer == 1;
    return host_ != nullptr && host_->Focus() == this;
  });
}

std::string ExControl::Tooltip(std::optional<std::string> text, bool apply) {
  return RunOnWindowThread([&] {
    // With apply false the text is only stored and the host's tooltip stays as it was.
    if (text) {
      tooltip_ = *text;
      if (apply) ApplyTooltip(tooltip_);
    }
    return tooltip_;
  });
}

void ExControl::ApplyTooltip(const std::string& text) {
  RunOnWindowThread([&] {
    if (host_ != nullptr) host_->SetTooltip(this, text);
  });
}

// Keeps one routine per code: rebinding a code replaces its routine in place, and a new code is
// appended.
void ExControl::Bind(UINT code, EventRoutine routine) {
  RunOnWindowThread([&] {
    for (auto& entry : handlers_) {
      if (entry.first == code) {
        entry.second = std::move(routine);
        return;
      }
    }
    handlers_.emplace_back(code, std::move(routine));
  });
}

int ExControl::Alpha(std::optional<int> alpha, std::optional<bool> redraw) {
  return RunOnWindowThread([&] {
    // The value is stored unclamped and sent to the class in lparam before any redraw.
    if (alpha) {
      alpha_ = *alpha;
      SendEvent(EXM_ALPHACHANGED, 0, static_cast<LPARAM>(alpha_));
      if (redraw.value_or(true)) Invalidate();
    }
    return alpha_;
  });
}

HCURSOR ExControl::Cursor(std::optional<INT_PTR> cursor, bool isHandle) {
  return RunOnWindowThread([&] {
    if (cursor) {
      // The value is either a cursor handle or a system cursor id that LoadCursorW loads from no
      // module.
      cursor_ = isHandle ? reinterpret_cast<HCURSOR>(*cursor)
                         : LoadCursorW(nullptr, MAKEINTRESOURCEW(*cursor));
    }
    return cursor_;
  });
}

std::string ExControl::Tag(std::optional<std::string> text) {
  return RunOnWindowThread([&] {
    if (text) tag_ = *text;
    return tag_;
  });
}

}  // namespace tandrel

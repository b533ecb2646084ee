/*
 * Raises a WinEvent for a node, naming it by its WM_GETOBJECT id and the item, or by CHILDID_SELF
 * when none is given.
 */
#include "dui/core/accessible_events.h"

#include "dui/core/accessible_object.h"

namespace tandrel {

void NotifyAccessibleEvent(AccessibleEvent event, const AccessibleNode& node, std::optional<LONG> item) {
  const HWND window = node.AccWindow();
  if (!window) return;
  NotifyWinEvent(static_cast<DWORD>(event), window, AccessibleObjectId(node), item.value_or(CHILDID_SELF));
}

}  // namespace tandrel

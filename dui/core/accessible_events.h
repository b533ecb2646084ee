// The events that tell screen readers and automation tools what changed.
// A node is named as WM_GETOBJECT knows it (AccessibleObjectId: OBJID_CLIENT
// for a root, its own id otherwise), an item by its 1-based index.
#pragma once

#include <windows.h>

#include <optional>

#include "dui/core/accessible_node.h"

namespace tandrel {

enum class AccessibleEvent : DWORD {
  kFocus = EVENT_OBJECT_FOCUS,
  kNameChange = EVENT_OBJECT_NAMECHANGE,
  kValueChange = EVENT_OBJECT_VALUECHANGE,
  kStateChange = EVENT_OBJECT_STATECHANGE,
  kSelection = EVENT_OBJECT_SELECTION,  // the item is now the only one selected
  kSelectionAdd = EVENT_OBJECT_SELECTIONADD,
  kSelectionRemove = EVENT_OBJECT_SELECTIONREMOVE,
  kMenuPopupStart = EVENT_SYSTEM_MENUPOPUPSTART,
  kMenuPopupEnd = EVENT_SYSTEM_MENUPOPUPEND,
  kShow = EVENT_OBJECT_SHOW,
  kHide = EVENT_OBJECT_HIDE,
};

// NotifyWinEvent for the node (item: one of its items; default: the node
// itself). Nothing is sent for a node without a window.
void NotifyAccessibleEvent(AccessibleEvent event, const AccessibleNode& node,
                           std::optional<LONG> item = {});

}  // namespace tandrel

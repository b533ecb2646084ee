// The IAccessible objects of accessible nodes (accessible_node.h) and the
// WM_GETOBJECT answer of a window whose client area is drawn by the toolkit.
//
// An object is made on demand and then kept by its node's link for as long
// as someone holds it, so asking twice gives the same object. It holds the
// link, never the node: once the node is gone or disconnected every call
// answers CO_E_OBJNOTCONNECTED.
//
// Child ids of an object: CHILDID_SELF, then the node's virtual items
// 1..AccItemCount() (simple elements: get_accChild answers S_FALSE), then its
// child nodes, which have objects of their own. There is no IEnumVARIANT:
// AccessibleChildren falls back to get_accChildCount and get_accChild.
// Events name a node by its object id (accessible_events.h): OBJID_CLIENT for
// a root, the node's own positive id otherwise, which WM_GETOBJECT resolves.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include "base/com_ptr.h"
#include "dui/core/accessible_node.h"

namespace tandrel {

// The node's object: the living one, or a new one.
[[nodiscard]] ComPtr<IAccessible> AccessibleObjectOf(AccessibleNode& node);

// OBJID_CLIENT for a node without a parent, else the node's own id.
[[nodiscard]] LONG AccessibleObjectId(const AccessibleNode& node);

// The node under `root` (root included) whose object id is `objectId`; null
// when none is.
[[nodiscard]] AccessibleNode* FindAccessibleNode(AccessibleNode& root, LONG objectId);

// The WM_GETOBJECT answer of the window whose client area `root` is:
// LresultFromObject of the root for OBJID_CLIENT and of a node under it for
// its own id; 0 for every other id, so the system's default object serves.
// A failed LresultFromObject gives its (negative) error code.
[[nodiscard]] LRESULT AnswerGetObject(AccessibleNode& root, WPARAM wparam, LPARAM lparam);

// How many accessible objects exist in the process right now.
[[nodiscard]] long LiveAccessibleObjects() noexcept;

}  // namespace tandrel

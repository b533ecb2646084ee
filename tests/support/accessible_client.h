// What the tests ask of accessible objects, as a screen reader asks it:
// child ids, the answers as plain values, the child objects, a walk of the
// whole tree, and a WinEvent hook that records the events of the process.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "base/handles.h"
#include "dui/core/accessible_node.h"

namespace tandrel::testsupport {

inline VARIANT Id(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

inline std::wstring NameOf(IAccessible* object, LONG id = CHILDID_SELF) {
  Bstr name;
  object->get_accName(Id(id), name.put());
  return std::wstring(name.View());
}

inline long IntOf(const Variant& v) {
  long value = -1;
  EXPECT_EQ(v.Type(), VT_I4);
  EXPECT_TRUE(v.ToInt(value));
  return value;
}

inline LONG RoleOf(IAccessible* object, LONG id = CHILDID_SELF) {
  Variant role;
  EXPECT_EQ(object->get_accRole(Id(id), role.put()), S_OK);
  return IntOf(role);
}

inline DWORD StateOf(IAccessible* object, LONG id = CHILDID_SELF) {
  Variant state;
  EXPECT_EQ(object->get_accState(Id(id), state.put()), S_OK);
  return static_cast<DWORD>(IntOf(state));
}

// accLocation's answer as {left, top, width, height}; all zero when it gave none.
using ScreenBox = std::array<LONG, 4>;
inline ScreenBox LocationOf(IAccessible* object, LONG id = CHILDID_SELF) {
  ScreenBox b{};
  object->accLocation(&b[0], &b[1], &b[2], &b[3], Id(id));
  return b;
}

// The IAccessible inside a VT_DISPATCH answer.
inline ComPtr<IAccessible> ObjectIn(const Variant& v) {
  EXPECT_EQ(v.Type(), VT_DISPATCH);
  return v.ToDispatch().As<IAccessible>();
}

inline ComPtr<IAccessible> ChildObject(IAccessible* parent, LONG id) {
  ComPtr<IDispatch> child;
  EXPECT_EQ(parent->get_accChild(Id(id), child.put()), S_OK);
  return child.As<IAccessible>();
}

// The child elements that have objects of their own (a list's rows have none).
inline std::vector<ComPtr<IAccessible>> ChildObjects(IAccessible* parent) {
  std::vector<ComPtr<IAccessible>> children;
  LONG count = 0;
  if (FAILED(parent->get_accChildCount(&count))) return children;
  for (LONG id = 1; id <= count; ++id) {
    ComPtr<IDispatch> child;
    if (parent->get_accChild(Id(id), child.put()) == S_OK) children.push_back(child.As<IAccessible>());
  }
  return children;
}

// The first object below `root` (root included), depth first, that the test accepts.
inline ComPtr<IAccessible> FindObject(IAccessible* root, const std::function<bool(IAccessible*)>& accept) {
  if (accept(root)) return ComPtr<IAccessible>::Share(root);
  for (const ComPtr<IAccessible>& child : ChildObjects(root)) {
    if (ComPtr<IAccessible> found = FindObject(child.get(), accept)) return found;
  }
  return {};
}

inline ComPtr<IAccessible> FindByRoleAndName(IAccessible* root, LONG role, const std::wstring& name) {
  return FindObject(root, [&](IAccessible* o) { return RoleOf(o) == role && NameOf(o) == name; });
}

// A WinEvent as a hook hears it.
struct HeardEvent {
  DWORD event;
  HWND window;
  LONG object;
  LONG child;
  bool operator==(const HeardEvent&) const = default;
};

struct WinEventHookTraits {
  using pointer = HWINEVENTHOOK;
  static constexpr pointer Empty() noexcept { return nullptr; }
  static void Close(pointer hook) noexcept { UnhookWinEvent(hook); }
};
using WinEventHook = UniqueHandle<WinEventHookTraits>;

// Records the events of this process (not the cursor's or the caret's)
// while it lives; they arrive as the thread pumps its messages. One at a time.
class WinEventRecorder {
 public:
  WinEventRecorder()
      : hook_(SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &Listen, GetCurrentProcessId(), 0,
                              WINEVENT_OUTOFCONTEXT)) {
    Current() = this;
  }
  ~WinEventRecorder() { Current() = nullptr; }
  WinEventRecorder(const WinEventRecorder&) = delete;
  WinEventRecorder& operator=(const WinEventRecorder&) = delete;

  [[nodiscard]] bool Hooked() const noexcept { return static_cast<bool>(hook_); }
  std::vector<HeardEvent> heard;

  [[nodiscard]] bool Heard(const HeardEvent& event) const {
    for (const HeardEvent& e : heard) {
      if (e == event) return true;
    }
    return false;
  }

 private:
  static WinEventRecorder*& Current() {
    static WinEventRecorder* current = nullptr;
    return current;
  }
  static void CALLBACK Listen(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (Current() != nullptr && object != OBJID_CURSOR && object != OBJID_CARET) {
      Current()->heard.push_back({event, window, object, child});
    }
  }

  WinEventHook hook_;
};

}  // namespace tandrel::testsupport

// Late-bound calls on automation objects (IDispatch), by member name or by a
// DISPID looked up once.
#pragma once

#include <initializer_list>

#include "base/com_ptr.h"

namespace tandrel {

// The DISPID of a member, or DISPID_UNKNOWN when the object has none.
[[nodiscard]] DISPID DispatchId(IDispatch* object, const wchar_t* name) noexcept;

// Calls a member with its arguments in source order. `kind` is
// DISPATCH_METHOD | DISPATCH_PROPERTYGET for calls and reads, or
// DISPATCH_PROPERTYPUT for writes. `result` may be null.
HRESULT DispatchInvoke(IDispatch* object, DISPID id, WORD kind, std::initializer_list<const Variant*> args,
                       Variant* result) noexcept;
HRESULT DispatchInvoke(IDispatch* object, const wchar_t* name, WORD kind, std::initializer_list<const Variant*> args,
                       Variant* result) noexcept;

// Calls a method or reads a property (with optional arguments, e.g. Item's index).
inline HRESULT DispatchGet(IDispatch* object, const wchar_t* name, Variant& result,
                           std::initializer_list<const Variant*> args = {}) noexcept {
  return DispatchInvoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &result);
}
inline HRESULT DispatchPut(IDispatch* object, const wchar_t* name, const Variant& value) noexcept {
  return DispatchInvoke(object, name, DISPATCH_PROPERTYPUT, {&value}, nullptr);
}

}  // namespace tandrel

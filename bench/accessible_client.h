// What a screen reader asks of one row through an accessible object (name,
// role, state, location), as the accessible benchmarks time it.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include "base/com_ptr.h"

namespace tandrel::bench {

// The answers folded into one number, so that no call can be left out.
inline long AskRow(IAccessible* object, LONG row) {
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = row;
  Bstr name;
  Variant role, state;
  LONG x = 0, y = 0, w = 0, h = 0;
  object->get_accName(id, name.put());
  object->get_accRole(id, role.put());
  object->get_accState(id, state.put());
  object->accLocation(&x, &y, &w, &h, id);
  return static_cast<long>(name.Length()) + role.get()->lVal + state.get()->lVal + y;
}

}  // namespace tandrel::bench

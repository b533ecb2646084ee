// What a screen reader's walk over a long list costs per row: name, role,
// state and location of one row through the list's IAccessible, against the
// floor of the same four answers taken from the node's one row description.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

#include "base/com_ptr.h"
#include "bench/accessible_client.h"
#include "bench/side_by_side.h"
#include "dui/core/accessible_object.h"

namespace {

using tandrel::AccessibleBounds;
using tandrel::AccessibleItem;
using tandrel::AccessibleNode;
using tandrel::Bstr;
using tandrel::ComPtr;
using tandrel::Variant;

constexpr LONG kRows = 100000;

// A list whose rows are named as the results list names them: number and title.
class Rows final : public AccessibleNode {
 public:
  LONG AccRole() const override { return ROLE_SYSTEM_LIST; }
  LONG AccItemCount() const override { return kRows; }
  AccessibleItem AccItem(LONG index) const override {
    AccessibleItem item;
    item.name = std::to_wstring(index) + L" \u624B\u673A\u5C4F\u5E55\u788E\u4E86\u600E\u4E48\u529E";
    item.state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    item.bounds = AccessibleBounds{100, 100 + (index % 20) * 18, 300, 18};
    return item;
  }
};

volatile long g_sink = 0;

}  // namespace

int main() {
  Rows rows;
  const ComPtr<IAccessible> list = tandrel::AccessibleObjectOf(rows);
  LONG row = 0;
  const auto [throughObject, nodeFloor] = tandrel::bench::SecondsPerCall(
      [&] {
        row = row % kRows + 1;
        g_sink = g_sink + tandrel::bench::AskRow(list.get(), row);
      },
      [&] {
        row = row % kRows + 1;
        const AccessibleItem item = rows.AccItem(row);
        Bstr name(item.name);  // the one string a client must receive
        g_sink = g_sink + static_cast<long>(name.Length()) + item.role + static_cast<long>(item.state) +
                 item.bounds->top;
      });
  std::printf("accessible row through IAccessible: %.3f us, node floor: %.3f us\n", throughObject * 1e6,
              nodeFloor * 1e6);
  std::printf("accessible_rows ratio %.2f\n", throughObject / nodeFloor);
  return 0;
}

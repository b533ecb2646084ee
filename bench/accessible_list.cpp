// What a screen reader's walk over the results list costs per row: name,
// role, state and location of one row of a real list of 10^5 rows through
// the list's IAccessible, against reading the same facts (both cells, the
// selection, the row's rectangle) through the list's own operations.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "base/com_ptr.h"
#include "bench/accessible_client.h"
#include "bench/bench_harness.h"
#include "bench/side_by_side.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/accessible_object.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"

namespace {

using namespace tandrel;

constexpr int kRows = 100000;

volatile long g_sink = 0;

}  // namespace

int main() {
  if (!StartToolkit()) {
    std::fprintf(stderr, "accessible_list: the toolkit did not start\n");
    return 1;
  }
  OwnedWindow window = bench::MakeCarryingWindow(L"TandrelBenchAccessibleList");
  ExHost host;
  AttachOptions options;
  options.style = CaptionStyle::kNone;
  host.AttachWindow(window.get(), options);
  auto list = std::make_unique<ExListView>();
  list->Create(window.get(), 12, 30, 255, 257, ListViewOptions{});
  for (const auto& [title, width] : {std::pair{"ID", 45}, std::pair{"title", 196}}) {
    NewColumn column;
    column.title = title;
    column.width = width;
    list->InsertColumn(column);
  }
  for (int row = 1; row <= kRows; ++row) {
    list->InsertRow();
    list->SetCellText(row, 1, std::to_string(row), false);
    list->SetCellText(row, 2, "title of a question", false);
  }
  host.FocusControl(list.get(), false);
  list->CurrentRow(7);
  const ComPtr<IAccessible> object = AccessibleObjectOf(*list);

  int row = 0;
  const auto [throughObject, ownOperations] = bench::SecondsPerCall(
      [&] {
        row = row % kRows + 1;
        g_sink = g_sink + tandrel::bench::AskRow(object.get(), row);
      },
      [&] {
        row = row % kRows + 1;
        const std::wstring name = list->CellWideText(row, 1) + L" " + list->CellWideText(row, 2);
        const Bstr copy(name);  // the one string a client must receive
        const bool selected = list->IsSelected(row);
        const Rect rect = list->RowRect(row);
        g_sink = g_sink + static_cast<long>(copy.Length()) + (selected ? 1 : 0) + static_cast<long>(rect.y);
      });
  std::printf("list row through IAccessible: %.3f us, through the list's operations: %.3f us\n",
              throughObject * 1e6, ownOperations * 1e6);
  std::printf("accessible_list_rows ratio %.2f\n", throughObject / ownOperations);
  list.reset();
  host.Detach(window.get());
  return 0;
}

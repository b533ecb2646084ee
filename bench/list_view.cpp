// Cost of a growing results list, each against the same work on a small list
// measured side by side in the same run:
//   appending a row, setting its two cells and EnsureVisible of it, with
//   10^5 rows / with 10^2 rows (target: at most 1.5); each call removes the
//   row again, so the lists keep their sizes;
//   one wheel notch (scrolling and redrawing the rows in view) with 10^5 rows
//   / with 10^2 rows (target: at most 1.5);
// and the memory a row takes at 10^5 and at 10^6 rows with a short text in
// each of two cells, in bytes and against the bytes of those texts.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "bench/side_by_side.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace {

using namespace tandrel;
using tandrel::bench::SecondsPerCall;

OwnedWindow MakeWindow() { return bench::MakeCarryingWindow(L"TandrelBenchList"); }

// Short texts like the results list's: a number and a title.
constexpr char kTitle[] = "title of a question";

// The main window's results list with so many rows.
struct Scene {
  OwnedWindow window = MakeWindow();
  ExHost host;
  std::unique_ptr<ExListView> list = std::make_unique<ExListView>();

  explicit Scene(int rows) {
    AttachOptions options;
    options.style = CaptionStyle::kNone;
    options.background = 0x808080;
    host.AttachWindow(window.get(), options);
    ListViewOptions looks;
    looks.singleSelection = 0;
    looks.selectedBackColor = 0x320088FF;
    list->Create(window.get(), 12, 30, 255, 257, looks);
    NewColumn id;
    id.title = "ID";
    id.width = 45;
    list->InsertColumn(id);
    NewColumn title;
    title.title = "title";
    title.width = 196;
    title.alignment = 1;
    list->InsertColumn(title);
    Fill(rows);
    host.FocusControl(list.get(), false);
  }
  void Fill(int rows) {
    for (int i = 1; i <= rows; ++i) {
      const int row = list->InsertRow();
      list->SetCellText(row, 1, std::to_string(row));
      list->SetCellText(row, 2, kTitle);
    }
    list->EnsureVisible(list->RowCount());
    ProcessPendingMessages();
  }
  ~Scene() {
    list.reset();
    window.reset();
  }

  void AppendOne() {
    const int row = list->InsertRow();
    list->SetCellText(row, 1, std::to_string(row));
    list->SetCellText(row, 2, kTitle);
    list->EnsureVisible(list->RowCount());
    list->DeleteRow(row);
  }
  // A notch towards the user and one back.
  void WheelTwice() {
    SendMessageW(window.get(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    SendMessageW(window.get(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  }
};

// The bytes of every busy block of every heap of the process, with their
// overhead: what the rows really take, allocator included.
double HeapBytes() {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
  heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  double total = 0;
  for (HANDLE heap : heaps) {
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
        total += static_cast<double>(entry.cbData) + entry.cbOverhead;
      }
    }
    HeapUnlock(heap);
  }
  return total;
}

}  // namespace

int main() {
  if (!StartToolkit()) {
    std::fprintf(stderr, "toolkit start failed\n");
    return 1;
  }
  constexpr int kLarge = 100000;
  constexpr int kSmall = 100;
  {
    Scene large(kLarge);
    Scene small(kSmall);
    // Mid-list, so both directions of the wheel scroll.
    large.list->EnsureVisible(kLarge / 2);
    small.list->EnsureVisible(kSmall / 2);
    const auto [wheelLarge, wheelSmall] =
        SecondsPerCall([&] { large.WheelTwice(); }, [&] { small.WheelTwice(); });
    std::printf("wheel_1e5_vs_1e2_rows ratio %.3f\n", wheelLarge / wheelSmall);
    const auto [appendLarge, appendSmall] =
        SecondsPerCall([&] { large.AppendOne(); }, [&] { small.AppendOne(); });
    std::printf("append_row_1e5_vs_1e2_rows ratio %.3f\n", appendLarge / appendSmall);
  }
  // The memory a row takes, at two list sizes; the larger ratio counts.
  double worst = 0;
  for (const int rows : {kLarge, 10 * kLarge}) {
    Scene empty(0);
    const double before = HeapBytes();
    empty.Fill(rows);
    const double perRow = (HeapBytes() - before) / rows;
    // The texts themselves: the row number and the title with their terminators.
    const double textBytes = static_cast<double>(std::to_string(rows / 2).size() + 1 + sizeof(kTitle));
    std::printf("memory_per_row_1e%d_rows bytes %.0f (ratio %.2f)\n", rows == kLarge ? 5 : 6, perRow,
                perRow / textBytes);
    worst = std::max(worst, perRow / textBytes);
  }
  std::printf("memory_per_row_vs_cell_text ratio %.2f\n", worst);
  return 0;
}

// The harvest's view of the main window: the keyword box, the results list,
// the status label and the Start button, reached on the window's thread
// (inside Apply's batches; checking builds stop anywhere else).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/harvest_run.h"
#include "base/mutex.h"
#include "dui/core/repaint_queue.h"
#include "dui/core/window_services.h"

namespace tandrel {

class ExButton;
class ExLabel;
class ExListView;
class ProgressField;

class MainWindowControls final : public HarvestControls {
 public:
  // keywordText reads the keyword box (GBK, lines joined by CR LF).
  MainWindowControls(HWND window, std::function<std::string()> keywordText, ExListView& results,
                     ExLabel& status, ExButton& start);

  std::string KeywordText() override;
  void DeleteAllRows() override;
  int InsertRow() override;
  void SetCellText(int row, int column, std::string_view text) override;
  void SetCellUtf8Text(int row, int column, std::string_view utf8) override;
  int RowCount() override;
  void EnsureVisible(int row) override;
  void SetStatusText(std::string_view text) override;
  void SetStartDisabled(bool disabled) override;
  // Runs the batch on the window's thread while the worker waits, after
  // the batches posted before it; a batch for a window that has gone is
  // dropped, so a closing window never waits for a worker and a worker never
  // touches freed controls.
  void Apply(const std::function<void()>& operations) override;
  // Queues the batch for the window's thread. Batches are taken together,
  // at most once a list frame, with one list update.
  void Post(std::function<void()> operations) override;
  void OutputWriteFailed(std::wstring_view path) override;
  // The output stage's reports (lines waiting, lines caught up) show in the
  // status line, whether a run is under way or not.
  void ShowReportsOf(OutputQueue& output);

  void Progress(const HarvestProgress& progress) override;

  // The run's figures go to the field from now on; it follows the Start
  // button: a run starts when it is disabled and is over when it is enabled.
  void ShowProgressIn(std::shared_ptr<ProgressField> field) noexcept { progress_ = std::move(field); }

  // The window is closing: no batch runs any more.
  void Close() noexcept { window_ = nullptr; }

 private:
  // The posted batches and the list's changes are taken now or when the
  // frame is over.
  void ScheduleListUpdate();
  // Batches wait, or the list has changes to show.
  [[nodiscard]] bool UpdateDue();
  // Runs every posted batch not yet run; on the window's thread.
  void RunPosted();
  // The list is drawn from this row on at its next update.
  void MarkUndrawn(int row);
  // Runs the posted batches, draws the changed rows in view and scrolls to
  // the row asked for last.
  void UpdateList();
  static void CALLBACK ListFrameTick(HWND window, UINT message, UINT_PTR id, DWORD time);

  HWND window_;
  std::function<std::string()> keywordText_;
  ExListView& results_;
  ExLabel& status_;
  ExButton& start_;
  std::shared_ptr<ProgressField> progress_;  // shared: a worker may feed it after the window has gone
  int firstUndrawn_ = 0;  // the first row changed without drawing it; 0 none
  int visibleRow_ = 0;    // the row to scroll into view at the next update; 0 none
  ULONGLONG lastListUpdate_ = 0;
  ULONGLONG listFrame_ = kFrameMilliseconds;
  WindowTimer listTimer_;  // armed while an update is due
  Mutex postedMutex_;
  std::vector<std::function<void()>> posted_ TANDREL_GUARDED_BY(postedMutex_);  // in the order posted
  // A visit to run them is queued on the window's thread.
  bool visitDue_ TANDREL_GUARDED_BY(postedMutex_) = false;
};

}  // namespace tandrel

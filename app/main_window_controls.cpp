#include "app/main_window_controls.h"

#include <algorithm>
#include <utility>

#include "app/main_window_progress.h"
#include "app/status_texts.h"
#include "base/text_conversion.h"
#include "base/window_thread.h"
#include "dui/controls/button.h"
#include "dui/controls/label.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/window_services.h"

namespace tandrel {
namespace {

// However long a list update takes, the list shows new rows at least this
// often (milliseconds): a user watching the harvest sees it move.
constexpr ULONGLONG kSlowestListFrame = 250;

}  // namespace

MainWindowControls::MainWindowControls(HWND window, std::function<std::string()> keywordText,
                                       ExListView& results, ExLabel& status, ExButton& start)
    : window_(window), keywordText_(std::move(keywordText)), results_(results), status_(status), start_(start) {}

std::string MainWindowControls::KeywordText() { return keywordText_ ? keywordText_() : std::string(); }
void MainWindowControls::DeleteAllRows() {
  TANDREL_EXPECT_WINDOW_THREAD(window_);
  results_.DeleteAllRows();
  firstUndrawn_ = visibleRow_ = 0;
}
// Rows are drawn at the next list update (UpdateList), not one by one.
int MainWindowControls::InsertRow() {
  NewRow row;
  row.repaint = false;
  const int index = results_.InsertRow(row);
  if (index != 0) MarkUndrawn(index);
  return index;
}
void MainWindowControls::SetCellText(int row, int column, std::string_view text) {
  if (results_.SetCellText(row, column, std::string(text), false)) MarkUndrawn(row);
}
void MainWindowControls::SetCellUtf8Text(int row, int column, std::string_view utf8) {
  if (results_.SetCellWideText(row, column, Utf8ToWide(utf8), false)) MarkUndrawn(row);
}
void MainWindowControls::MarkUndrawn(int row) {
  TANDREL_EXPECT_WINDOW_THREAD(window_);
  if (firstUndrawn_ == 0 || row < firstUndrawn_) firstUndrawn_ = row;
}
int MainWindowControls::RowCount() { return results_.RowCount(); }
void MainWindowControls::EnsureVisible(int row) {
  TANDREL_EXPECT_WINDOW_THREAD(window_);
  visibleRow_ = row;
}
void MainWindowControls::SetStatusText(std::string_view text) { status_.Text(std::string(text)); }
void MainWindowControls::SetStartDisabled(bool disabled) {
  start_.Disabled(disabled ? 1 : 0);
  if (progress_ == nullptr || window_ == nullptr) return;
  if (disabled) {
    progress_->RunStarted(window_);
  } else {
    progress_->RunOver();
  }
}

void MainWindowControls::Apply(const std::function<void()>& operations) {
  HWND window = window_;
  if (window == nullptr) return;
  WindowThreadCarriage::Send(window, [this, &operations]() -> LRESULT {
    if (window_ == nullptr) return 0;
    RunPosted();
    operations();
    ScheduleListUpdate();
    return 0;
  });
}

void MainWindowControls::Post(std::function<void()> operations) {
  HWND window = window_;
  if (window == nullptr) return;
  bool visit = false;
  {
    MutexLock lock(postedMutex_);
    posted_.push_back(std::move(operations));
    visit = !std::exchange(visitDue_, true);
  }
  // One visit takes every batch queued until it runs. A window that has gone
  // drops the visit, and the batches with it.
  if (visit) {
    WindowThreadCarriage::Post(window, [this] {
      if (window_ != nullptr) ScheduleListUpdate();
    });
  }
}

void MainWindowControls::RunPosted() {
  std::vector<std::function<void()>> batches;
  {
    MutexLock lock(postedMutex_);
    batches.swap(posted_);
    visitDue_ = false;
  }
  if (window_ == nullptr) return;
  for (const auto& batch : batches) batch();
}

// A run lists faster than rows can be drawn: the posted batches are taken
// and the list shows their changes at most once a frame, and a frame lasts
// ten times what that took (within bounds), so the window holds little of
// the run's machine. Each list change costs a composition and a push of the
// whole window; batches taken one visit at a time would pay them for every
// page.
void MainWindowControls::ScheduleListUpdate() {
  TANDREL_EXPECT_WINDOW_THREAD(window_);
  if (!UpdateDue()) return;
  const ULONGLONG now = GetTickCount64();
  if (now - lastListUpdate_ >= listFrame_) {
    UpdateList();
  } else if (!listTimer_) {
    const auto wait = static_cast<UINT>(listFrame_ - (now - lastListUpdate_));
    listTimer_ = WindowTimer(window_, reinterpret_cast<UINT_PTR>(this), wait, &ListFrameTick);
    if (!listTimer_) UpdateList();
  }
}

bool MainWindowControls::UpdateDue() {
  if (firstUndrawn_ != 0 || visibleRow_ != 0) return true;
  MutexLock lock(postedMutex_);
  return visitDue_;
}

void CALLBACK MainWindowControls::ListFrameTick(HWND, UINT, UINT_PTR id, DWORD) {
  // The timer dies with its owner, so a tick always finds it.
  reinterpret_cast<MainWindowControls*>(id)->UpdateList();
}

void MainWindowControls::UpdateList() {
  TANDREL_EXPECT_WINDOW_THREAD(window_);
  listTimer_.reset();
  if (window_ == nullptr) return;
  const ULONGLONG start = GetTickCount64();
  RunPosted();
  // Rows below the view are drawn by the scroll that brings them in, so the
  // changed rows go first: drawn after the scroll they would be drawn twice.
  if (const int row = std::exchange(firstUndrawn_, 0); row != 0) results_.RedrawFrom(row);
  if (const int row = std::exchange(visibleRow_, 0); row != 0) results_.EnsureVisible(row);
  lastListUpdate_ = GetTickCount64();
  listFrame_ = std::clamp<ULONGLONG>(10 * (lastListUpdate_ - start), kFrameMilliseconds, kSlowestListFrame);
}

void MainWindowControls::Progress(const HarvestProgress& progress) {
  if (progress_ != nullptr) progress_->Feed(progress);
}

void MainWindowControls::OutputWriteFailed(std::wstring_view path) {
  // Called inside a batch, on the window's thread.
  SetStatusText(OutputWriteFailedText(path));
}

void MainWindowControls::ShowReportsOf(OutputQueue& output) {
  // Reports come on the queue's thread; the window may have closed by then.
  output.Listen([this](const OutputReport& report) {
    std::string text = OutputReportText(report);
    if (!text.empty()) Post([this, text = std::move(text)] { SetStatusText(text); });
  });
}

}  // namespace tandrel

#include "app/main_window_controls.h"

#include <utility>

#include "base/text_conversion.h"
#include "dui/controls/button.h"
#include "dui/controls/label.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/window_services.h"

namespace tandrel {
namespace {

// "运行状态：无法写入输出文件 " in GBK.
constexpr std::string_view kOutputFailedStatus =
    "\xD4\xCB\xD0\xD0\xD7\xB4\xCC\xAC\xA3\xBA\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xCA\xE4\xB3\xF6\xCE\xC4\xBC\xFE ";

}  // namespace

MainWindowControls::MainWindowControls(HWND window, std::function<std::string()> keywordText,
                                       ExListView& results, ExLabel& status, ExButton& start)
    : window_(window), keywordText_(std::move(keywordText)), results_(results), status_(status), start_(start) {}

std::string MainWindowControls::KeywordText() { return keywordText_ ? keywordText_() : std::string(); }
void MainWindowControls::DeleteAllRows() { results_.DeleteAllRows(); }
int MainWindowControls::InsertRow() { return results_.InsertRow(); }
void MainWindowControls::SetCellText(int row, int column, std::string_view text) {
  results_.SetCellText(row, column, std::string(text));
}
int MainWindowControls::RowCount() { return results_.RowCount(); }
void MainWindowControls::EnsureVisible(int row) { results_.EnsureVisible(row); }
void MainWindowControls::SetStatusText(std::string_view text) { status_.Text(std::string(text)); }
void MainWindowControls::SetStartDisabled(bool disabled) { start_.Disabled(disabled ? 1 : 0); }

void MainWindowControls::Apply(const std::function<void()>& operations) {
  HWND window = window_;
  if (window == nullptr) return;
  WindowThreadCarriage::Send(window, [this, &operations]() -> LRESULT {
    if (window_ != nullptr) operations();
    return 0;
  });
}

void MainWindowControls::OutputWriteFailed(std::wstring_view path) {
  // Called inside a batch, on the window's thread.
  SetStatusText(std::string(kOutputFailedStatus) + WideToGbk(path));
}

}  // namespace tandrel

// What several benchmarks share: a hidden window that runs carried calls,
// and harvest controls that only count rows.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "app/harvest_run.h"
#include "base/handles.h"
#include "dui/core/window_services.h"

namespace tandrel::bench {

inline LRESULT CALLBACK CarryingWindowProcedure(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  if (LRESULT result = 0; HandleCarriedCall(window, message, wparam, lparam, result)) return result;
  return DefWindowProcW(window, message, wparam, lparam);
}

// A 414 x 326 popup of a class registered once under the given name.
inline OwnedWindow MakeCarryingWindow(const wchar_t* className) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CarryingWindowProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);  // a second registration of the same class fails harmlessly
  return OwnedWindow(CreateWindowExW(0, className, L"bench", WS_POPUP, 0, 0, 414, 326, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr));
}

// Counts the rows; everything else a window would show is dropped.
class CountingControls final : public LockedHarvestControls {
 public:
  explicit CountingControls(std::string keywords) : keywords_(std::move(keywords)) {}
  std::string KeywordText() override { return keywords_; }
  void DeleteAllRows() override { rows_ = 0; }
  int InsertRow() override { return ++rows_; }
  void SetCellText(int, int, std::string_view) override {}
  int RowCount() override { return rows_; }
  void EnsureVisible(int) override {}
  void SetStatusText(std::string_view) override {}
  void SetStartDisabled(bool) override {}

 private:
  std::string keywords_;
  int rows_ = 0;
};

}  // namespace tandrel::bench

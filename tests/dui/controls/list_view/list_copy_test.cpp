// Copying from a list view: Ctrl+A, Ctrl+C, wide cell texts and the request
// for a context menu.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "base/text_conversion.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/handles.h"
#include "dui/core/toolkit.h"
#include "tests/dui/core/probe_control.h"

namespace tandrel {
namespace {

// U+1F600 as a surrogate pair: no GBK form.
constexpr wchar_t kGrin[] = L"\xD83D\xDE00";

// Only the title and width are set; every other column field keeps its default.
NewColumn Column(const char* title, int width) {
  NewColumn column;
  column.title = title;
  column.width = width;
  return column;
}

class ListCopyTest : public testing::HostFixture {
 protected:
  // Two columns, the rows' second cells as given (wide), multi-selection.
  ExListView& MakeList(const std::vector<std::wstring>& titles) {
    ListViewOptions options;
    // 0 turns on multi-selection, which Ctrl+A needs.
    options.singleSelection = 0;
    EXPECT_NE(list.Create(window.hwnd(), 5, 5, 190, 140, options), nullptr);
    list.InsertColumn(Column("ID", 45));
    list.InsertColumn(Column("title", 140));
    for (const std::wstring& title : titles) {
      // Rows and columns are numbered from 1; the first cell holds the row's own number.
      const int row = list.InsertRow();
      list.SetCellText(row, 1, std::to_string(row));
      list.SetCellWideText(row, 2, title);
    }
    // Ctrl+C copies column 2, the titles.
    list.CopyColumn(2);
    // Focus sends the key messages below to the list.
    host.FocusControl(&list, false);
    Pump();
    return list;
  }
  // This changes the thread's keyboard state so that the list's own key check sees Ctrl held; the
  // high bit 0x80 marks a key as down.
  static void HoldControl(bool down) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  void CtrlKey(char key) {
    HoldControl(true);
    // Ctrl is released right after the key, so later keys in the test arrive as plain keys.
    Send(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    HoldControl(false);
  }
  // The clipboard in one format: UTF-16 for CF_UNICODETEXT, GBK bytes widened byte by byte for CF_TEXT.
  static std::wstring Clipboard(UINT format) {
    // "<busy>" makes a locked clipboard show up plainly in a failed comparison.
    if (!OpenClipboard(nullptr)) return L"<busy>";
    std::wstring text;
    if (HANDLE data = GetClipboardData(format)) {
      LockedGlobal locked(data);
      if (format == CF_UNICODETEXT) {
        // The copy runs up to the terminator and is made before the lock is released.
        text = static_cast<const wchar_t*>(locked.data());
      } else {
        text = GbkToWide(static_cast<const char*>(locked.data()));
      }
    }
    // The clipboard is closed every time, so the next read can open it.
    CloseClipboard();
    return text;
  }

  ExListView list;
};

TEST_F(ListCopyTest, WideCellTextsKeepEveryCharacter) {
  ExListView& l = MakeList({std::wstring(L"a") + kGrin, L"\u624b\u673a"});
  // The wide setter keeps the surrogate pair whole.
  EXPECT_EQ(l.CellWideText(1, 2), std::wstring(L"a") + kGrin);
  EXPECT_EQ(l.CellText(1, 2), WideToGbk(std::wstring(L"a") + kGrin));  // GBK readers get "?"
  EXPECT_EQ(l.CellText(2, 2), "\xCA\xD6\xBB\xFA");
  l.SetCellText(2, 2, "x");  // GBK again
  EXPECT_EQ(l.CellWideText(2, 2), L"x");
}

TEST_F(ListCopyTest, CtrlASelectsAllAndCtrlCCopiesTheTitlesInRowOrder) {
  ExListView& l = MakeList({L"one", std::wstring(L"two") + kGrin, L"three", L"four"});
  // Selected out of order: copied in row order all the same.
  l.CurrentRow(3);
  l.Select(1);
  CtrlKey('C');
  EXPECT_EQ(Clipboard(CF_UNICODETEXT), L"one\r\nthree");
  // For ASCII titles, both formats carry the same text.
  EXPECT_EQ(Clipboard(CF_TEXT), L"one\r\nthree");

  CtrlKey('A');
  // Ctrl+A selects all four rows.
  EXPECT_EQ(l.SelectedCount(), 4);
  for (int row = 1; row <= 4; ++row) EXPECT_TRUE(l.IsSelected(row)) << row;
  CtrlKey('C');
  const std::wstring all = L"one\r\ntwo" + std::wstring(kGrin) + L"\r\nthree\r\nfour";
  EXPECT_EQ(Clipboard(CF_UNICODETEXT), all);
  EXPECT_EQ(Clipboard(CF_TEXT), GbkToWide(WideToGbk(all)));  // the character GBK lacks as "?"

  // Plain A and C are no commands.
  l.CurrentRow(2);
  Send(WM_KEYDOWN, 'A', 0);
  // Without Ctrl held, A only leaves the current row selected.
  EXPECT_EQ(l.SelectedCount(), 1);
}

TEST_F(ListCopyTest, SingleSelectionListRefusesSelectAll) {
  // The default options give single selection.
  ASSERT_NE(list.Create(window.hwnd(), 5, 5, 190, 140), nullptr);
  list.InsertColumn(Column("ID", 50));
  list.InsertRow();
  list.InsertRow();
  // In single selection, SelectAll selects nothing and returns 0, and with nothing selected
  // CopySelection reports false.
  EXPECT_EQ(list.SelectAll(), 0);
  EXPECT_EQ(list.SelectedCount(), 0);
  EXPECT_FALSE(list.CopySelection());
}

TEST_F(ListCopyTest, RightReleaseAndMenuKeyAskForTheContextMenu) {
  ExListView& l = MakeList({L"one", L"two"});
  std::vector<LPARAM> asked;
  l.Bind(WM_CONTEXTMENU, [&](ExControl*, UINT, WPARAM, LPARAM where) { asked.push_back(where); });
  const LPARAM inside = Point(60, 40);
  Send(WM_MOUSEMOVE, 0, inside);
  Send(WM_RBUTTONDOWN, MK_RBUTTON, inside);
  Send(WM_RBUTTONUP, 0, inside);
  Send(WM_KEYDOWN, VK_APPS, 0);
  Pump();
  ASSERT_EQ(asked.size(), 2u);
  POINT screen{60, 40};
  ClientToScreen(window.hwnd(), &screen);
  // A mouse request carries the click in screen coordinates packed into the lParam.
  EXPECT_EQ(asked[0], MAKELPARAM(screen.x, screen.y));
  // A keyboard request carries -1 instead of a position.
  EXPECT_EQ(asked[1], -1);
}

TEST_F(ListCopyTest, F10AloneAsksForNoMenuAndShiftF10Does) {
  ExListView& l = MakeList({L"one", L"two"});
  int asked = 0;
  l.Bind(WM_CONTEXTMENU, [&](ExControl*, UINT, WPARAM, LPARAM where) {
    EXPECT_EQ(where, -1) << "from the keyboard";
    ++asked;
  });
  // Works like HoldControl, but for Shift.
  const auto holdShift = [](bool down) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  };
  const struct {
    const char* keys;
    bool shift;
    UINT message;
    int menus;
  } cases[] = {
      {"F10", false, WM_SYSKEYDOWN, 0},
      {"F10 as a plain key", false, WM_KEYDOWN, 0},
      {"Shift+F10", true, WM_SYSKEYDOWN, 1},
  };
  for (const auto& c : cases) {
    asked = 0;
    holdShift(c.shift);
    Send(c.message, VK_F10, 0);
    // The key-up belongs to the same family as the key-down.
    Send(c.message == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP, VK_F10, 0);
    // Shift is released before the next case.
    holdShift(false);
    Pump();
    EXPECT_EQ(asked, c.menus) << c.keys;
  }
}

}  // namespace
}  // namespace tandrel

/*
 * Exercises ExEdit as a hosted control. Each case creates a box in the fixture window and focuses
 * it. It then sends the window messages (characters, keys, mouse, wheel) that the host routes to
 * the focused box, or calls HandleKey directly. Results are read back through Text, Selection,
 * View, the vertical bar, the clipboard, the window's input-method context and composed pixels.
 */
#include "dui/controls/edit/edit.h"

#include <gtest/gtest.h>
#include <imm.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "dui/controls/edit/edit_clipboard_p.h"
#include "dui/controls/edit/edit_context_menu_p.h"
#include "dui/core/gdiplus_services.h"
#include "tests/dui/core/probe_control.h"
#include "tests/support/gbk_text.h"
#include "tests/support/held_keys.h"
#include "tests/support/host_probe.h"

namespace tandrel {
namespace {

using testsupport::HostProbe;

using testing::HostFixture;
using testsupport::Gbk;

// Box origin in client coordinates; TextPoint and the pixel probes add it to box-relative
// positions.
constexpr int kBoxX = 20;
constexpr int kBoxY = 20;

using testsupport::HeldKeys;

// A box of the keyword box's kind: many lines, the vertical bar alone.
EditOptions MultiLine() {
  EditOptions options;
  options.multiLine = 1;
  options.mode = kEditModeNormal;
  options.scrollFlags = kEditScrollVertical;
  return options;
}

// Takes the options by value, so only the mode differs from what was passed.
EditOptions WithMode(EditOptions options, int mode) {
  options.mode = mode;
  return options;
}

class EditTest : public HostFixture {
 protected:
  // Focusing the new box makes it the receiver of keys sent to the window, so a later MakeBox
  // takes the focus from an earlier box, as the input-method case relies on.
  std::unique_ptr<ExEdit> MakeBox(EditOptions options = MultiLine(), int width = 130, int height = 108) {
    auto box = std::make_unique<ExEdit>();
    EXPECT_NE(box->Create(window.hwnd(), kBoxX, kBoxY, width, height, options), nullptr);
    host.FocusControl(box.get(), false);
    return box;
  }
  // Input as the window receives it; the host hands it to the focused box.
  void Type(std::wstring_view text) {
    // Each UTF-16 unit goes as its own WM_CHAR with repeat count 1, so a surrogate pair arrives in
    // two messages, which NoGbkForm depends on.
    for (const wchar_t unit : text) Send(WM_CHAR, unit, 1);
  }
  void Key(WPARAM key) { Send(WM_KEYDOWN, key, 1); }
  // For a double click WM_LBUTTONDBLCLK replaces the down message; the up always follows at the
  // same point.
  void Click(int x, int y, bool dblclk = false) {
    Send(dblclk ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    Send(WM_LBUTTONUP, 0, Point(x, y));
  }
  // A point of the box's text area, in client coordinates.
  static POINT TextPoint(const ExEdit& box, float dx, float dy) {
    // textRect is relative to the box, so adding the box origin gives client coordinates.
    const Rect& text = box.View().textRect;
    return POINT{static_cast<LONG>(kBoxX + text.x + dx), static_cast<LONG>(kBoxY + text.y + dy)};
  }
};

struct TypingCase {
  const char* name;
  int mode;
  std::wstring typed;
  std::u8string stored;
  friend void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }
};

class EditTypingTest : public EditTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(EditTypingTest, ModesFilterTypedCharacters) {
  const TypingCase& c = GetParam();
  auto box = MakeBox(WithMode(MultiLine(), c.mode));
  Type(c.typed);
  EXPECT_EQ(box->Text(), Gbk(c.stored));
  EXPECT_EQ(box->Selection().caret.column, box->Buffer().LineLength(1));
}

// Integer keeps digits and minus, dropping the letter and point. Decimal keeps the first point and
// the slash, dropping the second point and the letter.
INSTANTIATE_TEST_SUITE_P(
    Table, EditTypingTest,
    ::testing::Values(
        TypingCase{"Normal", kEditModeNormal, L"a1. \u534E", u8"a1. 华"},
        TypingCase{"Integer", kEditModeInteger, L"12a-3.", u8"12-3"},
        TypingCase{"DecimalOneDot", kEditModeDecimal, L"1.5.2/x", u8"1.52/"},
        TypingCase{"ReadOnly", kEditModeReadOnly, L"abc", u8""},
        TypingCase{"Password", kEditModePassword, L"pw", u8"pw"},
        // Thai and an emoji have no GBK form: refused, never stored as "?".
        TypingCase{"NoGbkForm", kEditModeNormal, L"a\u0E01\xD83D\xDE00" L"b", u8"ab"}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

// Setting the text leaves the caret at {1,0}, so Down lands at {2,0} and Backspace joins the lines
// at {1,2}. Up and End return there, and Delete joins from the other side. Of the three
// Backspaces, two remove "b" and "a"; the third, at the start of the text, does nothing.
TEST_F(EditTest, BackspaceAndDeleteJoinLines) {
  auto box = MakeBox();
  box->Text(std::string("ab\r\ncd"));
  Key(VK_DOWN);
  Key(VK_BACK);
  EXPECT_EQ(box->Text(), "abcd");
  EXPECT_EQ(box->Selection().caret, (EditPoint{1, 2}));
  Key(VK_RETURN);
  EXPECT_EQ(box->Text(), "ab\r\ncd");
  EXPECT_EQ(box->Selection().caret, (EditPoint{2, 0}));
  Key(VK_UP);
  Key(VK_END);
  Key(VK_DELETE);
  EXPECT_EQ(box->Text(), "abcd");
  Key(VK_BACK);
  Key(VK_BACK);
  Key(VK_BACK);
  EXPECT_EQ(box->Text(), "cd");
  EXPECT_EQ(box->Selection().caret, (EditPoint{1, 0}));
}

// Shift and Right select both bytes of the first character. After the block releases Shift, End
// and two Lefts put the caret after the second character, which Backspace removes whole.
TEST_F(EditTest, GbkCharactersAreNeverSplit) {
  auto box = MakeBox();
  box->Text(Gbk(u8"华为ab"));
  {
    HeldKeys shift({VK_SHIFT});
    Key(VK_RIGHT);
  }
  EXPECT_EQ(box->SelectedText(), Gbk(u8"华"));
  Key(VK_END);
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_BACK);
  EXPECT_EQ(box->Text(), Gbk(u8"华ab"));
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(box->Text(), "ab");
}

// With the control flag, 'A' selects all and 'X' returns -1 in read-only mode. The clipboard is
// filled with other text first, so reading "keep me" proves the copy wrote it.
TEST_F(EditTest, ReadOnlyCutIsUnhandledButCopyWorks) {
  auto box = MakeBox(WithMode(MultiLine(), kEditModeReadOnly));
  box->Text(std::string("keep me"));
  box->HandleKey('A', 0, true);
  EXPECT_EQ(box->HandleKey('X', 0, true), -1);
  EXPECT_EQ(box->Text(), "keep me");
  EditClipboard::WriteText(window.hwnd(), "other");
  HeldKeys ctrl({VK_CONTROL});
  Key('C');
  EXPECT_EQ(EditClipboard::ReadText(window.hwnd()), "keep me");
  Key(VK_BACK);
  EXPECT_EQ(box->Text(), "keep me");
}

// The two pastes give the lines "华为", "xy华为" and "xy", with the caret at the end of the pasted
// text, {3,2}.
TEST_F(EditTest, CutPutsTheSelectionOnTheClipboard) {
  auto box = MakeBox();
  box->Text(Gbk(u8"华为\r\nxy"));
  HeldKeys ctrl({VK_CONTROL});
  Key('A');
  Key('X');
  EXPECT_EQ(box->Text(), "");
  EXPECT_EQ(EditClipboard::ReadText(window.hwnd()), Gbk(u8"华为\r\nxy"));
  Key('V');
  Key('V');
  EXPECT_EQ(box->Text(), Gbk(u8"华为\r\nxy华为\r\nxy"));
  EXPECT_EQ(box->Selection().caret, (EditPoint{3, 2}));
}

TEST_F(EditTest, PastedLinesStayLines) {
  // A box from default EditOptions keeps only the first pasted line.
  auto single = MakeBox(EditOptions{});
  ASSERT_TRUE(EditClipboard::WriteText(window.hwnd(), "ab\r\ncd"));
  single->HandleKey('V', 0, true);
  EXPECT_EQ(single->Text(), "ab");
  EXPECT_EQ(single->Selection().caret, (EditPoint{1, 2}));

  auto multi = MakeBox();
  // Bare line feeds from the clipboard become CRLF breaks, and the caret ends after "three", at
  // {3,5}.
  ASSERT_TRUE(EditClipboard::WriteText(window.hwnd(), "one\ntwo\nthree"));
  multi->HandleKey('V', 0, true);
  EXPECT_EQ(multi->Text(), "one\r\ntwo\r\nthree");
  EXPECT_EQ(multi->Selection().caret, (EditPoint{3, 5}));
  // The program's own text keeps the buffer's rule.
  multi->Text(std::string("one\ntwo"));
  EXPECT_EQ(multi->Text(), "onetwo");
}

// A point 10 pixels in falls inside "abcdefgh". The double click selects that run, stopping at the
// hyphen (0 to 8). The next press falls within the triple-click period and takes the whole line,
// to column 12.
TEST_F(EditTest, DoubleClickSelectsRunAndTripleClickTheLine) {
  auto box = MakeBox();
  box->Text(std::string("abcdefgh-ijk\r\nnext"));
  const POINT p = TextPoint(*box, 10, 5);
  Click(p.x, p.y);
  EXPECT_TRUE(box->Selection().Empty());
  Click(p.x, p.y, true);
  EXPECT_EQ(box->Selection().anchor, (EditPoint{1, 0}));
  EXPECT_EQ(box->Selection().caret, (EditPoint{1, 8}));
  Click(p.x, p.y);
  EXPECT_EQ(box->Selection().anchor, (EditPoint{1, 0}));
  EXPECT_EQ(box->Selection().caret, (EditPoint{1, 12}));
  // Later presses place the caret again.
  Click(p.x, p.y);
  EXPECT_TRUE(box->Selection().Empty());
}

TEST_F(EditTest, ClicksPastTheTextLandAtLineEnds) {
  auto box = MakeBox();
  box->Text(std::string("ab\r\nxyz"));
  POINT p = TextPoint(*box, 80, 5);
  Click(p.x, p.y);
  EXPECT_EQ(box->Selection().caret, (EditPoint{1, 2}));
  p = TextPoint(*box, 3, 80);
  Click(p.x, p.y);
  EXPECT_EQ(box->Selection().caret.line, 2);
  EXPECT_LE(box->Selection().caret.column, 1);
}

// Forty CRLF-ended lines make 41 lines, the last one empty. Passing 1 puts the caret there and
// scrolls down, with the bar at minus scrollY. Passing 0 returns both caret and scroll to the
// start.
TEST_F(EditTest, SettingTheTextPlacesTheCaret) {
  auto box = MakeBox();
  std::string text;
  for (int i = 0; i < 40; ++i) text += "keyword " + std::to_string(i) + "\r\n";
  box->Text(text, 1);
  EXPECT_EQ(box->Selection().caret, (EditPoint{41, 0}));
  EXPECT_LT(box->View().scrollY, 0);
  EXPECT_EQ(box->VerticalBar().Position(), -box->View().scrollY);
  box->Text(text, 0);
  EXPECT_EQ(box->Selection().caret, (EditPoint{1, 0}));
  EXPECT_EQ(box->View().scrollY, 0);
}

// Moving focus to another control must empty the box's selection and stop its caret blinking.
TEST_F(EditTest, LosingTheFocusDropsTheSelection) {
  auto box = MakeBox();
  auto other = Make("other", Rect{160, 20, 20, 20});
  box->Text(std::string("some text"));
  box->HandleKey('A', 0, true);
  EXPECT_FALSE(box->Selection().Empty());
  EXPECT_TRUE(box->Blinking());
  host.FocusControl(other.get(), false);
  EXPECT_TRUE(box->Selection().Empty());
  EXPECT_FALSE(box->Blinking());
}

// The context is scoped so it is released before pumping. The two pumps let the posted
// input-method messages reach the box, and the result must appear exactly once.
TEST_F(EditTest, CompositionResultIsInsertedOnceAsGbk) {
  auto box = MakeBox();
  Type(L"k");
  {
    ImeContext context(window.hwnd());
    ASSERT_TRUE(context);
    const std::wstring result = L"\u534E\u4E3A";
    ASSERT_TRUE(ImmSetCompositionStringW(context.get(), SCS_SETSTR, const_cast<wchar_t*>(result.c_str()),
                                         static_cast<DWORD>(result.size() * sizeof(wchar_t)), nullptr, 0));
    // Completing the composition sends WM_IME_COMPOSITION with the result.
    ImmNotifyIME(context.get(), NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  }
  Pump();
  Pump();
  EXPECT_EQ(box->Text(), Gbk(u8"k华为"));
  Type(L"\u4E3A");  // typed afterwards: inserted
  EXPECT_EQ(box->Text(), Gbk(u8"k华为为"));
}

// ImeContext converts to false when the window has no context; the integer box removes the context
// while focused, and the normal box brings it back.
TEST_F(EditTest, NumberBoxesTakeTheInputMethodAwayWhileFocused) {
  auto normal = MakeBox();
  EXPECT_TRUE(ImeContext(window.hwnd()));
  auto integer = MakeBox(WithMode(MultiLine(), kEditModeInteger));  // focused now
  EXPECT_FALSE(ImeContext(window.hwnd()));
  host.FocusControl(normal.get(), false);
  EXPECT_TRUE(ImeContext(window.hwnd()));
}

TEST_F(EditTest, WheelScrollsAndTheCaretIsNotDrawnWhileAway) {
  auto box = MakeBox();
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  box->Text(text, 0);
  Pump();
  // The pixel at mid-height of the caret is sampled with the caret drawn off, then on, to prove
  // the caret shows while in view.
  const Rect caret = box->View().caretRect;
  const int x = kBoxX + static_cast<int>(caret.x);
  const int y = kBoxY + static_cast<int>(caret.y + caret.height / 2);
  box->DrawCaret(false, false);
  const std::uint32_t without = HostProbe(host).ComposedPixel(x, y);
  box->DrawCaret(true, true);
  EXPECT_NE(HostProbe(host).ComposedPixel(x, y), without);  // drawn while in view

  // One notch down at a point inside the box scrolls three lines. The caret then lies above the
  // view, so DrawCaret neither advances the blink phase nor changes the pixel.
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), Point(60, 60));
  const int step = 3 * box->Buffer().LineHeight();
  EXPECT_EQ(box->View().scrollY, -step);
  EXPECT_EQ(box->VerticalBar().Position(), step);
  const int phase = box->BlinkPhase();
  box->DrawCaret(true, true);
  EXPECT_EQ(box->BlinkPhase(), phase);  // scrolled away: not drawn
  EXPECT_EQ(HostProbe(host).ComposedPixel(x, y), without);
}

// Image is the box's own bitmap, so textRect is used without the box origin; the first 24 pixels
// of row 6 are searched for a strongly blue, weakly red pixel.
TEST_F(EditTest, SelectionShowsWhiteOnBlue) {
  auto box = MakeBox();
  Type(L"WWWW");
  box->HandleKey('A', 0, true);
  const Rect& text = box->View().textRect;
  bool blue = false;
  for (int dx = 1; dx < 25 && !blue; ++dx) {
    const std::uint32_t pixel = gdip::PixelAt(box->Image(), static_cast<int>(text.x) + dx,
                                              static_cast<int>(text.y) + 6)
                                    .value_or(0);
    blue = testing::Blue(pixel) > 200 && testing::Red(pixel) < 100;
  }
  EXPECT_TRUE(blue);
}

TEST_F(EditTest, WorkerReadsTheTextOnTheWindowThread) {
  auto box = MakeBox();
  box->Text(Gbk(u8"关键词\r\nword"));
  std::atomic<bool> done{false};
  std::string read;
  // The main thread pumps messages until the worker's read finishes and only then joins, so the
  // window thread stays free to serve a read made on it.
  std::thread worker([&] {
    read = box->Text();
    done = true;
  });
  testsupport::HeadlessWindow::PumpUntil([&] { return done.load(); });
  worker.join();
  EXPECT_EQ(read, Gbk(u8"关键词\r\nword"));
}

TEST_F(EditTest, ChangeHandlerHearsEveryEdit) {
  auto box = MakeBox();
  int changes = 0;
  box->SetChangeHandler([&](ExEdit&) { ++changes; });
  Type(L"ab");
  Key(VK_BACK);
  box->Text(std::string("x"));
  // Two typed characters, one Backspace and one Text call give four notifications; the caret move
  // after them adds none.
  EXPECT_EQ(changes, 4);
  Key(VK_LEFT);
  EXPECT_EQ(changes, 4);
}

TEST(EditMenuTest, EntryStatesFollowSelectionModeAndClipboard) {
  // Each case maps four flags to the states of four menu entries, valued -1, 0 or 1; in the last
  // case every entry is -1.
  EXPECT_EQ(EditMenuStatesFor(true, false, true, false), (EditMenuStates{-1, -1, 0, 1}));
  EXPECT_EQ(EditMenuStatesFor(false, false, false, false), (EditMenuStates{0, 0, -1, 1}));
  EXPECT_EQ(EditMenuStatesFor(false, true, true, false), (EditMenuStates{-1, 0, -1, 1}));
  EXPECT_EQ(EditMenuStatesFor(true, false, false, true), (EditMenuStates{-1, -1, -1, -1}));
}

}  // namespace
}  // namespace tandrel

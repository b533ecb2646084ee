/*
 * Tests that decoding raw window-message words into ControlEvent records works. DecodeMouse takes
 * a message code, the position word and a PointerFacts record (key state, double click, capture,
 * pressed control) and fills only the mouse part. DecodeEvent takes the code and both words, and
 * fills a mouse record, a key record or neither. In every case the record keeps the original
 * wparam and lparam. The parameterised suites run tables of cases through one assertion body and
 * name each case by its name field. The modifier test swaps the thread's keyboard state and puts
 * it back before checking anything.
 */
#include "dui/core/control_event.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "dui/core/control_word.h"
#include "dui/core/events.h"

namespace tandrel {
namespace {

// One row of the mouse table: the inputs first, then the expected decoding. doubleClick is the
// fact handed to the decoder, and recordsDoubleClick is what the record must show; the two differ
// in the release case.
struct MouseCase {
  std::string name;
  UINT code;
  WPARAM keyState;
  LPARAM lparam;
  bool doubleClick;
  POINT client;
  MouseButton button;
  KeyModifiers modifiers;
  bool recordsDoubleClick;
};

class MouseDecoding : public ::testing::TestWithParam<MouseCase> {};

// Every row must give a mouse record and no key record, so a mouse code is never mistaken for a
// key.
TEST_P(MouseDecoding, GivesPointButtonModifiersAndDoubleClick) {
  const MouseCase& c = GetParam();
  const ControlEvent event =
      DecodeMouse(c.code, c.lparam, PointerFacts{.keyState = c.keyState, .doubleClick = c.doubleClick});
  ASSERT_TRUE(event.mouse.has_value());
  EXPECT_FALSE(event.key.has_value());
  EXPECT_EQ(event.mouse->client.x, c.client.x);
  EXPECT_EQ(event.mouse->client.y, c.client.y);
  EXPECT_EQ(event.mouse->button, c.button);
  EXPECT_EQ(event.mouse->modifiers, c.modifiers);
  EXPECT_EQ(event.mouse->doubleClick, c.recordsDoubleClick);
  // Observers keep the words.
  EXPECT_EQ(event.wparam, c.keyState);
  EXPECT_EQ(event.lparam, c.lparam);
}

// The negative coordinates check that each half of lparam is read as a signed 16-bit value:
// MAKELPARAM(-5, -7) stores -5 as 0xFFFB in the low word, and the client x must come back as -5,
// not 65531. The values 32767 and -32768 are the two ends of that range.
INSTANTIATE_TEST_SUITE_P(
    Cases, MouseDecoding,
    ::testing::Values(
        MouseCase{"MoveLeftOfAndAboveTheWindow", WM_MOUSEMOVE, 0, MAKELPARAM(-5, -7), false, {-5, -7},
                  MouseButton::kNone, KeyModifiers::kNone, false},
        MouseCase{"ControlPress", WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(300, 40), false,
                  {300, 40}, MouseButton::kLeft, KeyModifiers::kControl, false},
        MouseCase{"ShiftRightRelease", WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(1, 32767), false, {1, 32767},
                  MouseButton::kRight, KeyModifiers::kShift, false},
        MouseCase{"BothModifiersRightPress", WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT | MK_CONTROL,
                  MAKELPARAM(-32768, 0), false, {-32768, 0}, MouseButton::kRight,
                  KeyModifiers::kShift | KeyModifiers::kControl, false},
        MouseCase{"DoubleClickPress", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 9), true, {12, 9},
                  MouseButton::kLeft, KeyModifiers::kNone, true},
        // Only a left press can be a double click.
        MouseCase{"ReleaseIsNoDoubleClick", WM_LBUTTONUP, 0, MAKELPARAM(12, 9), true, {12, 9},
                  MouseButton::kLeft, KeyModifiers::kNone, false}),
    [](const auto& info) { return info.param.name; });

// The pressed control travels in the record, never in a word: wparam stays the key state.
TEST(ControlEventTest, CapturedMouseNamesThePressedControlInItsRecord) {
  // The test only compares this pointer for identity, so any word will do.
  auto* pressed = ControlFromWord(0x12345678);
  const ControlEvent event = DecodeMouse(WM_MOUSEMOVE, MAKELPARAM(-20, 5),
                                         PointerFacts{.keyState = MK_LBUTTON | MK_CONTROL, .captured = true, .pressed = pressed});
  ASSERT_TRUE(event.mouse.has_value());
  // The pressed control is absent from wparam, which equals the key-state bits exactly as they
  // were passed in.
  EXPECT_EQ(event.wparam, static_cast<WPARAM>(MK_LBUTTON | MK_CONTROL));
  EXPECT_EQ(event.mouse->pressed, pressed);
  EXPECT_TRUE(event.mouse->captured);
  EXPECT_EQ(event.mouse->modifiers, KeyModifiers::kControl);
  EXPECT_EQ(event.mouse->client.x, -20);
}

TEST(ControlEventTest, WheelGivesItsSignedDistanceAndKeyState) {
  // The low word of wparam holds the key state and the high word holds the wheel distance. The
  // cast stores -240 as the unsigned word 0xFF10, and the decoder must turn it back into the
  // signed -240.
  const ControlEvent event =
      DecodeEvent(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-240)), MAKELPARAM(100, 200));
  ASSERT_TRUE(event.mouse.has_value());
  EXPECT_EQ(event.mouse->wheelDelta, -240);
  EXPECT_EQ(event.mouse->modifiers, KeyModifiers::kControl);
  EXPECT_EQ(event.mouse->button, MouseButton::kNone);
}

// One row of the key table: the message code and words, then the expected key, repeat count,
// previous-state bit and Alt flag.
struct KeyCase {
  std::string name;
  UINT code;
  WPARAM wparam;
  LPARAM lparam;
  UINT key;
  int repeat;
  bool wasDown;
  bool alt;
};

class KeyDecoding : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, GivesKeyRepeatAndAlt) {
  const KeyCase& c = GetParam();
  const ControlEvent event = DecodeEvent(c.code, c.wparam, c.lparam);
  ASSERT_TRUE(event.key.has_value());
  EXPECT_FALSE(event.mouse.has_value());
  EXPECT_EQ(event.key->key, c.key);
  EXPECT_EQ(event.key->repeat, c.repeat);
  EXPECT_EQ(event.key->wasDown, c.wasDown);
  EXPECT_EQ(HasFlags(event.key->modifiers, KeyModifiers::kAlt), c.alt);
}

// The lparam bits follow the Windows keystroke layout. The low word is the repeat count, bit 29 is
// the Alt context, bit 30 is the previous key state and bit 31 is the transition. So 3 | (1 << 30)
// must decode as repeat 3 with wasDown true. Release also sets bit 31, which must leave both the
// repeat and wasDown as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyDecoding,
    ::testing::Values(KeyCase{"FirstPress", WM_KEYDOWN, VK_LEFT, 1, VK_LEFT, 1, false, false},
                      KeyCase{"AutoRepeat", WM_KEYDOWN, VK_DOWN, 3 | (1 << 30), VK_DOWN, 3, true, false},
                      KeyCase{"Release", WM_KEYUP, 'A', 1 | (1u << 30) | (1u << 31), 'A', 1, true, false},
                      KeyCase{"AltLetter", WM_SYSCHAR, 's', 1 | (1 << 29), 's', 1, false, true},
                      KeyCase{"AltKey", WM_SYSKEYDOWN, 'S', 1 | (1 << 29), 'S', 1, false, true},
                      KeyCase{"WideCharacter", WM_CHAR, 0x534E, 1, 0x534E, 1, false, false}),
    [](const auto& info) { return info.param.name; });

// Shift and Control are read from the thread's keyboard state when DecodeEvent runs, not from
// lparam. The test sets that state, decodes twice, and restores the saved table before any
// expectation, so a failing check cannot leave keys marked as held.
TEST(ControlEventTest, KeyModifiersAreTheHeldKeysWhenDecoded) {
  std::array<BYTE, 256> saved{};
  ASSERT_TRUE(GetKeyboardState(saved.data()));
  std::array<BYTE, 256> held = saved;
  // The high bit 0x80 of an entry in the keyboard-state table marks the key as down.
  held[VK_SHIFT] = 0x80;
  held[VK_CONTROL] = 0;
  held[VK_MENU] = 0;
  ASSERT_TRUE(SetKeyboardState(held.data()));
  const ControlEvent shifted = DecodeEvent(WM_KEYDOWN, VK_END, 1);
  held[VK_SHIFT] = 0;
  held[VK_CONTROL] = 0x80;
  SetKeyboardState(held.data());
  const ControlEvent controlled = DecodeEvent(WM_KEYDOWN, 'C', 1);
  SetKeyboardState(saved.data());
  EXPECT_EQ(shifted.key->modifiers, KeyModifiers::kShift);
  EXPECT_EQ(controlled.key->modifiers, KeyModifiers::kControl);
}

// None of these codes yields a decoded record, the raw double-click message included. They still
// carry their words through unchanged.
TEST(ControlEventTest, OtherEventsCarryOnlyTheirWords) {
  for (UINT code : {UINT{EXM_CLICK}, UINT{WM_PAINT}, UINT{WM_TIMER}, UINT{WM_LBUTTONDBLCLK}}) {
    const ControlEvent event = DecodeEvent(code, 1, 2);
    EXPECT_FALSE(event.mouse.has_value()) << code;
    EXPECT_FALSE(event.key.has_value()) << code;
    EXPECT_EQ(event.wparam, 1u);
    EXPECT_EQ(event.lparam, 2);
  }
}

}  // namespace
}  // namespace tandrel

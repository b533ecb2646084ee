// Access keys come from the caption's characters and match typed characters, not bytes.
#include "dui/core/access_key.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrel {
namespace {

TEST(AccessKeyTest, KeyIsTheCharacterAfterTheFirstSingleAmpersand) {
  struct Case {
    const wchar_t* caption;
    wchar_t key;
  };
  const Case cases[] = {
      {L"&Start", L'S'},
      {L"St&op", L'o'},
      {L"&&Stop", L'\0'},             // a literal ampersand
      {L"Save && &Quit", L'Q'},       // the literal one is skipped, the next one counts
      {L"&&&x", L'x'},
      {L"a&", L'\0'},                 // nothing follows
      {L"Plain", L'\0'},
      {L"\u5F00\u59CB(&S)", L'S'},    // 开始(&S)
      {L"&\u91C7\u96C6", L'\u91C7'},  // a Chinese key: 采
      {L"&\U0001F600", L'\0'},        // Alt cannot type a surrogate pair as one character
      {L"", L'\0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AccessKeyOf(c.caption), c.key) << std::wstring(c.caption).size();
  }
}

TEST(AccessKeyTest, MatchesCharactersWithoutRegardToCase) {
  struct Case {
    wchar_t key;
    wchar_t typed;
    bool matches;
  };
  const Case cases[] = {
      {L's', L'S', true},
      {L'S', L's', true},
      {L'\u00C9', L'\u00E9', true},   // É and é
      {L'\u91C7', L'\u91C7', true},
      {L'S', L'\u0153', false},       // œ: its low byte is "S"
      {L'\u91C7', L'\u91D7', false},  // same low byte
      {L'-', L'\u4E2D', false},       // 中 ends in 0x2D, "-"
      {L'\0', L'\0', false},          // no key never matches
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesAccessKey(c.key, c.typed), c.matches)
        << std::hex << static_cast<unsigned>(c.key) << " " << static_cast<unsigned>(c.typed);
  }
}

}  // namespace
}  // namespace tandrel

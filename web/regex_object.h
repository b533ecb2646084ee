// One regular-expression search over one subject text, carried out by the
// "VBScript.RegExp" COM object. Every Search starts afresh; all results refer
// to the last Search. An instance belongs to the thread that made it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// Options of one search. Kept outside the class: a nested struct with member
// initialisers cannot be a default argument inside its own class.
struct RegexFlags {
  bool caseSensitive = false;
  bool multiLine = true;
  bool global = true;
  bool quoteWord = false;  // "#引号" in the pattern stands for a double quote
};

class RegexObject {
 public:
  using Flags = RegexFlags;

  RegexObject();  // initialises COM on this thread; the destructor balances it
  ~RegexObject();
  RegexObject(const RegexObject& other);  // shares the COM objects, copies the subject
  RegexObject& operator=(const RegexObject& other);

  // True when the search produced a match collection (a rejected pattern gives false).
  bool Search(std::string_view pattern, std::string_view subject, const Flags& flags = {});
  [[nodiscard]] std::string GetPattern() const;
  [[nodiscard]] std::string ReplaceMatches(std::string_view replacement) const;
  [[nodiscard]] int MatchCount() const;
  // Indexes are 1-based; out of range gives the empty text. `position` receives
  // the 0-based byte offset in the GBK subject (-2 when not found or out of
  // range); a group's text is looked for from its match's start.
  [[nodiscard]] std::string MatchText(int match, int* position = nullptr) const;
  [[nodiscard]] std::string SubMatchText(int match, int subMatch, int* position = nullptr) const;
  [[nodiscard]] int SubMatchCount() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tandrel

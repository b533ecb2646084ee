// ExEditBuffer: the text of one edit box as GBK bytes with CR LF line breaks,
// its line table and the laid-out rectangle of every line.
//
// Three coordinate kinds meet here: byte positions (1-based into the text),
// line numbers (1-based) and columns (0-based character counts in a line).
//
// Edits splice only the lines they touch: the bytes after them move, the line
// starts after them shift, and only the touched lines are measured again by
// the next UpdateLayout. Typing at the end of a long text therefore costs
// about what it costs in a short one. The results are those of rebuilding the
// whole text and setting it again.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk_chars.h"
#include "dui/core/drawing.h"

namespace tandrel {

inline constexpr int kEditModeNormal = 0;
inline constexpr int kEditModeReadOnly = 1;
inline constexpr int kEditModePassword = 2;
inline constexpr int kEditModeInteger = 3;
inline constexpr int kEditModeDecimal = 4;

// Scroll flags of an edit box: which scrollbars it has, and so how it lays
// out its lines (bit 0: lines never wrap; exactly 2: lines wrap at the width).
inline constexpr int kEditScrollHorizontal = 1;
inline constexpr int kEditScrollVertical = 2;

// Measures a line's display form. The measuring rectangle (and so wrapping)
// is the measurer's business.
class EditLineMeasurer {
 public:
  virtual ~EditLineMeasurer() = default;
  // The bounding size of the text; empty when measuring fails.
  [[nodiscard]] virtual std::optional<Gdiplus::SizeF> Measure(std::wstring_view text) const = 0;
};

class ExEditBuffer {
 public:
  struct Line {
    int start = 1;   // 1-based byte position of the line's first byte
    Rect rect;       // x stays 0; y is the line's top in content coordinates
  };

  // Replaces everything. Not multiLine: only the part before the first CR LF
  // is kept. Every LF not directly after a CR is removed; CR LF pairs and
  // lone CRs stay. passwordChar: shown once per character in password mode.
  void SetText(std::string_view text, bool multiLine, int mode, std::string passwordChar = "*");

  // Measures the reference character and every line. scrollFlags bit 0 or
  // 0: every line is lineHeight high.
  void LayoutLines(const EditLineMeasurer& measurer, int scrollFlags);
  // Measures only the lines edited since the last layout (and moves the
  // lines below them); the reference metrics stay.
  void UpdateLayout(const EditLineMeasurer& measurer, int scrollFlags);
  // Whether edits wait for UpdateLayout.
  [[nodiscard]] bool LayoutPending() const noexcept { return dirtyFirst_ <= dirtyLast_ || yFrom_ != INT_MAX; }

  // The line without its CR LF; with a length, that many bytes from the line
  // start (within the line); with display, the display form. Empty for an
  // invalid line.
  [[nodiscard]] std::string LineText(int line, std::optional<int> length = {}, bool display = false) const;
  // The display form as UTF-16: in password mode the password character per
  // character, else the line with every space turned into a tab.
  [[nodiscard]] std::wstring DisplayLine(int line) const;
  // |a - b| bytes from min(a, b), within the text.
  [[nodiscard]] std::string TextRange(int a, int b) const;
  // Removes the bytes from min(a, b) up to max(a, b).
  void DeleteRange(int a, int b, bool multiLine);
  // Inserts the text before the byte position.
  void InsertAt(int position, std::string_view text, bool multiLine);

  [[nodiscard]] const std::string& Text() const noexcept { return text_; }
  [[nodiscard]] int Length() const noexcept { return static_cast<int>(text_.size()); }
  [[nodiscard]] int LineCount() const noexcept { return static_cast<int>(lines_.size()); }
  [[nodiscard]] int LineHeight() const noexcept { return lineHeight_; }
  [[nodiscard]] int CharWidth() const noexcept { return charWidth_; }
  [[nodiscard]] int MaxWidth() const noexcept { return maxWidth_; }
  [[nodiscard]] int TotalHeight() const noexcept { return totalHeight_; }
  // All zero for an invalid line.
  [[nodiscard]] Rect LineRect(int line) const noexcept;
  // 0 for an invalid line.
  [[nodiscard]] int LineStart(int line) const noexcept;
  [[nodiscard]] bool IsValidLine(int line) const noexcept {
    return !lines_.empty() && line >= 1 && line <= LineCount();
  }
  [[nodiscard]] int Mode() const noexcept { return mode_; }

  // --- columns --------------------------------------------------------

  // Bytes of the line without its CR LF; 0 for an invalid line.
  [[nodiscard]] int LineBytes(int line) const noexcept;
  // Characters of the line.
  [[nodiscard]] int LineLength(int line) const noexcept;
  // LineStart + the bytes of the line's first `column` characters; a column
  // of 0 or less gives the line start, one past the end the line's end.
  [[nodiscard]] int ColumnToByte(int line, int column) const noexcept;
  // The line that holds the byte position (the last line starting at or
  // before it).
  [[nodiscard]] int LineOfPosition(int position) const noexcept;

 private:
  // Replaces the bytes [lo, hi) (1-based) by the text, re-splitting only the
  // lines that hold them.
  void Splice(int lo, int hi, std::string_view inserted, bool multiLine);
  // Measures one line and stores its size (y comes later).
  void MeasureLine(const EditLineMeasurer& measurer, int scrollFlags, std::size_t index);
  void PlaceLinesFrom(std::size_t index);
  void RecomputeMaxWidth();

  std::string text_;
  std::vector<Line> lines_{Line{}};
  int maxWidth_ = 0;
  int totalHeight_ = 0;
  int lineHeight_ = 0;
  int charWidth_ = 0;
  int mode_ = kEditModeNormal;
  std::string passwordChar_ = "*";
  // Lines to measure again (inclusive; empty when first > last) and the
  // first line whose top must be placed again.
  int dirtyFirst_ = INT_MAX;
  int dirtyLast_ = INT_MIN;
  int yFrom_ = INT_MAX;
  // Set when a removed or re-measured line was the widest.
  bool widestLost_ = false;
  // The reference character's size from the last full layout.
  Gdiplus::SizeF reference_{};
};

// The number of characters of a GBK text.
[[nodiscard]] int GbkCharCount(std::string_view text) noexcept;
// Bytes of the first `count` characters.
[[nodiscard]] std::size_t GbkPrefixBytes(std::string_view text, int count) noexcept;

}  // namespace tandrel

/*
 * Moves an edit box's caret and anchor over the buffer's lines and columns, counting columns in
 * characters and converting from bytes with the GBK helpers. Each keyboard move changes the caret,
 * then Follow collapses the anchor onto it unless the selection is being extended. StepBack and
 * the Select and Clamp methods set the two ends directly, without Follow. PointOfByte maps a byte
 * position back to a point.
 */
#include "dui/controls/edit/edit_selection_p.h"

#include <algorithm>
#include <string>

namespace tandrel {

namespace {

// Orders points by line, then by column.
bool Before(const EditPoint& a, const EditPoint& b) noexcept {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// Whether the line's character at the column is one ASCII letter or digit.
bool IsWordChar(const std::string& line, int column) {
  if (column < 0) return false;
  // Turns the character column into a byte offset; a two-byte character never counts as a word
  // character.
  const std::size_t at = GbkPrefixBytes(line, column);
  if (at >= line.size() || GbkCharLength(line, at) != 1) return false;
  const unsigned char c = static_cast<unsigned char>(line[at]);
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

EditPoint PointOfByte(const ExEditBuffer& buffer, int position) {
  const int line = buffer.LineOfPosition(position);
  // Bytes past the line's end clamp to its end. For example, 3 bytes into a line made of one ASCII
  // letter and then a two-byte GBK character give column 2.
  const int bytes = std::clamp(position - buffer.LineStart(line), 0, buffer.LineBytes(line));
  return EditPoint{line, GbkCharCount(buffer.LineText(line, bytes))};
}

EditPoint EditSelection::Start() const noexcept { return Before(caret, anchor) ? caret : anchor; }
EditPoint EditSelection::End() const noexcept { return Before(caret, anchor) ? anchor : caret; }

void EditSelection::Left(const ExEditBuffer& buffer, bool multiLine, bool extend) {
  // At column 0, a multi-line box moves to the end of the previous line; a single-line box stays
  // where it is.
  if (caret.column > 0) {
    --caret.column;
  } else if (multiLine && caret.line > 1) {
    --caret.line;
    caret.column = buffer.LineLength(caret.line);
  }
  Follow(extend);
}

void EditSelection::Right(const ExEditBuffer& buffer, bool multiLine, bool extend) {
  if (caret.column < buffer.LineLength(caret.line)) {
    ++caret.column;
  } else if (multiLine && caret.line < buffer.LineCount()) {
    ++caret.line;
    caret.column = 0;
  }
  Follow(extend);
}

void EditSelection::Up(const ExEditBuffer& buffer, bool extend) {
  // The column is kept but cut to the new line's length: column 8 moved onto a 5-character line
  // becomes 5.
  caret.line = std::max(1, caret.line - 1);
  caret.column = std::min(caret.column, buffer.LineLength(caret.line));
  Follow(extend);
}

void EditSelection::Down(const ExEditBuffer& buffer, bool extend) {
  caret.line = std::min(buffer.LineCount(), caret.line + 1);
  caret.column = std::min(caret.column, buffer.LineLength(caret.line));
  Follow(extend);
}

void EditSelection::Home(bool extend) noexcept {
  caret.column = 0;
  Follow(extend);
}

void EditSelection::End(const ExEditBuffer& buffer, bool extend) {
  caret.column = buffer.LineLength(caret.line);
  Follow(extend);
}

// Unlike the moves above, this leaves the anchor where it is.
void EditSelection::StepBack(const ExEditBuffer& buffer) {
  if (caret.column > 0) {
    --caret.column;
  } else if (caret.line > 1) {
    --caret.line;
    caret.column = buffer.LineLength(caret.line);
  }
}

void EditSelection::SelectAll(const ExEditBuffer& buffer) {
  anchor = EditPoint{1, 0};
  caret = EditPoint{buffer.LineCount(), buffer.LineLength(buffer.LineCount())};
}

void EditSelection::SelectWord(const ExEditBuffer& buffer) {
  const std::string line = buffer.LineText(caret.line);
  const int length = GbkCharCount(line);
  anchor.line = caret.line;
  while (anchor.column > 0 && IsWordChar(line, anchor.column - 1)) --anchor.column;
  while (caret.column < length && IsWordChar(line, caret.column)) ++caret.column;
  // With no run, one character after the caret is taken: a caret at a space at column 4 selects 4
  // to 5. At the line's end the selection stays empty.
  if (anchor == caret) caret.column = std::min(caret.column + 1, length);
}

void EditSelection::SelectLine(const ExEditBuffer& buffer) {
  anchor = EditPoint{caret.line, 0};
  caret.column = buffer.LineLength(caret.line);
}

void EditSelection::Clamp(const ExEditBuffer& buffer) {
  // The line is clamped first, because the column's range depends on that line.
  for (EditPoint* point : {&anchor, &caret}) {
    point->line = std::clamp(point->line, 1, buffer.LineCount());
    point->column = std::clamp(point->column, 0, buffer.LineLength(point->line));
  }
}

}  // namespace tandrel

/*
 * Keeps an edit box's text as GBK bytes addressed from 1, with a table of line starts and a
 * rectangle for each line, and lays those lines out through an EditLineMeasurer. SetText rebuilds
 * the table and marks every line as pending. InsertAt and DeleteRange clamp their positions and go
 * through Splice, which in a multi-line box rewrites only the lines around the edited bytes and
 * widens the pending range dirtyFirst_..dirtyLast_ and yFrom_. UpdateLayout measures just that
 * range, restacks the line tops from yFrom_ and clears the pending state. LayoutLines first takes
 * the reference metrics from one character and marks all lines.
 */
#include "base/text_conversion.h"
#include "dui/controls/edit/edit_buffer_p.h"

#include <algorithm>

#include "base/text_conversion.h"

namespace tandrel {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
// The character whose bounds give the line height and character width.
constexpr std::wstring_view kReferenceChar = L"\u6CC6";

// Drops every LF not directly after a CR. `afterCr`: whether the byte before
// the text is a CR.
std::string DropLoneLineFeeds(std::string_view text, bool afterCr) {
  // Example: "a\nb\r\nc" with afterCr false keeps "ab\r\nc"; the first LF is dropped and the
  // second stays because a CR comes just before it.
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text) {
    if (c == kLf && !afterCr) continue;
    kept.push_back(c);
    afterCr = c == kCr;
  }
  return kept;
}

// Offsets (0-based) where a line starts after a CR LF.
void AppendLineStarts(std::string_view text, int base, std::vector<ExEditBuffer::Line>& lines) {
  // Stops one byte before the end, so a CR in the last byte starts no line. Example with base 1:
  // "ab\r\ncd" has CR at index 2, giving a line start of 1 + 2 + 2 = 5, the byte of 'c'.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == kCr && text[i + 1] == kLf) {
      lines.push_back(ExEditBuffer::Line{base + static_cast<int>(i) + 2, Rect{}});
    }
  }
}

int Clamp(int value, int low, int high) noexcept { return std::max(low, std::min(value, high)); }

}  // namespace

int GbkCharCount(std::string_view text) noexcept {
  int count = 0;
  // Steps over whole characters by GbkCharLength, so a multi-byte character counts once.
  for (std::size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) ++count;
  return count;
}

std::size_t GbkPrefixBytes(std::string_view text, int count) noexcept {
  std::size_t i = 0;
  // Stops at count characters or at the text's end, whichever comes first, so a count past the end
  // gives the whole size.
  for (int n = 0; n < count && i < text.size(); ++n) i += GbkCharLength(text, i);
  return i;
}

// --- text --------------------------------------------------------------

void ExEditBuffer::SetText(std::string_view text, bool multiLine, int mode,
                           std::string passwordChar) {
  // find returns npos when there is no CR LF, and min turns that into the full size, so a
  // single-line text without a break is kept whole.
  if (!multiLine) text = text.substr(0, std::min(text.find("\r\n"), text.size()));
  text_ = DropLoneLineFeeds(text, false);
  // The line table restarts with one line at byte 1; a single-line box never gets more lines, so a
  // lone CR stays inside its one line.
  lines_.assign(1, Line{});
  if (multiLine) AppendLineStarts(text_, 1, lines_);
  mode_ = mode;
  passwordChar_ = std::move(passwordChar);
  maxWidth_ = 0;
  totalHeight_ = 0;
  // Every line waits for measuring and every top for placing, so the next UpdateLayout covers the
  // whole text.
  dirtyFirst_ = 1;
  dirtyLast_ = LineCount();
  yFrom_ = 1;
  widestLost_ = false;
}

void ExEditBuffer::InsertAt(int position, std::string_view text, bool multiLine) {
  // Positions are clamped to 1..Length()+1, where Length()+1 appends after the last byte.
  const int at = Clamp(position, 1, Length() + 1);
  Splice(at, at, text, multiLine);
}

void ExEditBuffer::DeleteRange(int a, int b, bool multiLine) {
  // The bounds are ordered and clamped, so a reversed range works the same way and an empty range
  // changes nothing.
  const int lo = Clamp(std::min(a, b), 1, Length() + 1);
  const int hi = Clamp(std::max(a, b), 1, Length() + 1);
  if (lo == hi) return;
  Splice(lo, hi, {}, multiLine);
}

void ExEditBuffer::Splice(int lo, int hi, std::string_view inserted, bool multiLine) {
  if (!multiLine) {
    // A single-line box has no line table worth splicing: the text is rebuilt and set again, which
    // queues every line for layout.
    std::string whole = text_.substr(0, static_cast<std::size_t>(lo - 1));
    whole.append(inserted);
    whole.append(text_, static_cast<std::size_t>(hi - 1));
    SetText(whole, false, mode_, passwordChar_);
    return;
  }
  // The region is the whole lines holding [lo, hi), CR LF included. The byte
  // before it ends a CR LF (or there is none) and the byte after it starts a
  // line, which never is an LF: the region can be rebuilt on its own. When the
  // edit broke the region's closing CR LF, the next line joins the region.
  const int first = LineOfPosition(lo);
  int last = LineOfPosition(hi);
  const int regionStart = LineStart(first);
  int regionEnd = 0;
  std::string region;
  for (;;) {
    regionEnd = last < LineCount() ? LineStart(last + 1) : Length() + 1;
    region = text_.substr(static_cast<std::size_t>(regionStart - 1),
                          static_cast<std::size_t>(lo - regionStart));
    region.append(inserted);
    region.append(text_, static_cast<std::size_t>(hi - 1), static_cast<std::size_t>(regionEnd - hi));
    region = DropLoneLineFeeds(region, false);
    // Example of a join: deleting only the CR of a line's closing CR LF leaves a lone LF, which
    // DropLoneLineFeeds removes, so the region loses its CR LF and takes in the next line on the
    // following pass.
    if (last == LineCount() || region.ends_with("\r\n")) break;
    ++last;
  }

  std::vector<Line> fresh{Line{regionStart, Rect{}}};
  AppendLineStarts(region, regionStart, fresh);
  // The region's closing CR LF starts the line after it, which stays.
  if (last < LineCount()) fresh.pop_back();

  // Runs before the table is replaced, so it reads the old widths of the removed lines; a removed
  // line as wide as maxWidth_ tells UpdateLayout it may need a full rescan.
  for (int i = first; i <= last; ++i) {
    if (static_cast<int>(lines_[static_cast<std::size_t>(i - 1)].rect.width) >= maxWidth_ &&
        maxWidth_ > 0) {
      widestLost_ = true;
    }
  }
  const int byteDelta = static_cast<int>(region.size()) - (regionEnd - regionStart);
  text_.replace(static_cast<std::size_t>(regionStart - 1),
                static_cast<std::size_t>(regionEnd - regionStart), region);
  // Index last (0-based) is the first line after the region, so only lines below the edit move by
  // the byte change.
  for (std::size_t i = static_cast<std::size_t>(last); i < lines_.size(); ++i) {
    lines_[i].start += byteDelta;
  }
  const int added = static_cast<int>(fresh.size());
  const int lineDelta = added - (last - first + 1);
  const auto firstIt = lines_.begin() + (first - 1);
  // With the same line count the new lines are copied over the old ones in place, avoiding an
  // erase and insert that would move every later entry.
  if (lineDelta == 0) {
    std::copy(fresh.begin(), fresh.end(), firstIt);
  } else {
    lines_.erase(firstIt, lines_.begin() + last);
    lines_.insert(lines_.begin() + (first - 1), fresh.begin(), fresh.end());
  }

  // Lines already waiting keep waiting, renumbered around the splice.
  const int freshLast = first + added - 1;
  if (dirtyFirst_ <= dirtyLast_) {
    auto renumber = [&](int line, int inside) {
      if (line < first) return line;
      if (line > last) return line + lineDelta;
      return inside;
    };
    dirtyFirst_ = std::min(renumber(dirtyFirst_, first), first);
    dirtyLast_ = std::max(renumber(dirtyLast_, freshLast), freshLast);
  } else {
    dirtyFirst_ = first;
    dirtyLast_ = freshLast;
  }
  // Every top from the first touched line downward may change, since line heights above later
  // lines changed.
  yFrom_ = std::min(yFrom_, first);
}

std::string ExEditBuffer::LineText(int line, std::optional<int> length, bool display) const {
  if (!IsValidLine(line)) return {};
  int bytes = LineBytes(line);
  // A length is clamped to 0..LineBytes, so it never reaches into the CR LF or the next line.
  if (length) bytes = Clamp(*length, 0, bytes);
  std::string text = text_.substr(static_cast<std::size_t>(LineStart(line) - 1),
                                  static_cast<std::size_t>(bytes));
  if (!display) return text;
  if (mode_ == kEditModePassword) {
    std::string masked;
    // One password string per character, so a two-byte GBK character still shows as one mask.
    for (int n = GbkCharCount(text); n > 0; --n) masked += passwordChar_;
    return masked;
  }
  std::replace(text.begin(), text.end(), ' ', '\t');
  return text;
}

std::wstring ExEditBuffer::DisplayLine(int line) const { return GbkToWide(LineText(line, {}, true)); }

std::string ExEditBuffer::TextRange(int a, int b) const {
  const int lo = Clamp(std::min(a, b), 1, Length() + 1);
  const int hi = Clamp(std::max(a, b), 1, Length() + 1);
  return text_.substr(static_cast<std::size_t>(lo - 1), static_cast<std::size_t>(hi - lo));
}

Rect ExEditBuffer::LineRect(int line) const noexcept {
  return IsValidLine(line) ? lines_[static_cast<std::size_t>(line - 1)].rect : Rect{};
}

int ExEditBuffer::LineStart(int line) const noexcept {
  return IsValidLine(line) ? lines_[static_cast<std::size_t>(line - 1)].start : 0;
}

int ExEditBuffer::LineBytes(int line) const noexcept {
  if (!IsValidLine(line)) return 0;
  const int end = line < LineCount() ? LineStart(line + 1) - 2 : Length() + 1;
  return end - LineStart(line);
}

int ExEditBuffer::LineLength(int line) const noexcept {
  if (!IsValidLine(line)) return 0;
  return GbkCharCount(std::string_view(text_).substr(static_cast<std::size_t>(LineStart(line) - 1),
                                                     static_cast<std::size_t>(LineBytes(line))));
}

int ExEditBuffer::ColumnToByte(int line, int column) const noexcept {
  if (!IsValidLine(line)) return 0;
  const std::string_view text = std::string_view(text_).substr(
      static_cast<std::size_t>(LineStart(line) - 1), static_cast<std::size_t>(LineBytes(line)));
  return LineStart(line) + static_cast<int>(GbkPrefixBytes(text, column));
}

int ExEditBuffer::LineOfPosition(int position) const noexcept {
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), position,
                                      [](int p, const Line& l) { return p < l.start; });
  return std::max(1, static_cast<int>(after - lines_.begin()));
}

// --- layout ------------------------------------------------------------

void ExEditBuffer::LayoutLines(const EditLineMeasurer& measurer, int scrollFlags) {
  // A failed measurement leaves the reference size, and with it lineHeight_ and charWidth_, at
  // zero.
  const std::optional<Gdiplus::SizeF> reference = measurer.Measure(kReferenceChar);
  reference_ = reference.value_or(Gdiplus::SizeF{});
  lineHeight_ = static_cast<int>(reference_.Height);
  charWidth_ = static_cast<int>(reference_.Width);
  maxWidth_ = 0;
  widestLost_ = false;
  dirtyFirst_ = 1;
  dirtyLast_ = LineCount();
  yFrom_ = 1;
  UpdateLayout(measurer, scrollFlags);
}

void ExEditBuffer::UpdateLayout(const EditLineMeasurer& measurer, int scrollFlags) {
  // An empty text gets a single unmeasured line and zero content size.
  if (text_.empty()) {
    lines_.assign(1, Line{});
    maxWidth_ = 0;
    totalHeight_ = 0;
  } else {
    // The width before measuring is kept because MeasureLine only raises maxWidth_ and cannot tell
    // whether the old widest line is gone.
    const int widest = maxWidth_;
    float measuredWidest = 0;
    for (int line = std::max(dirtyFirst_, 1); line <= std::min(dirtyLast_, LineCount()); ++line) {
      MeasureLine(measurer, scrollFlags, static_cast<std::size_t>(line - 1));
      measuredWidest = std::max(measuredWidest, lines_[static_cast<std::size_t>(line - 1)].rect.width);
    }
    // A lost widest line needs a look at all lines only when no new line is as wide.
    if (widestLost_ && static_cast<int>(measuredWidest) < widest) RecomputeMaxWidth();
    if (yFrom_ <= LineCount()) PlaceLinesFrom(static_cast<std::size_t>(std::max(yFrom_, 1) - 1));
  }
  // An empty range (first above last) and yFrom_ of INT_MAX make LayoutPending false.
  dirtyFirst_ = INT_MAX;
  dirtyLast_ = INT_MIN;
  yFrom_ = INT_MAX;
  widestLost_ = false;
}

void ExEditBuffer::MeasureLine(const EditLineMeasurer& measurer, int scrollFlags,
                               std::size_t index) {
  const std::wstring display = DisplayLine(static_cast<int>(index) + 1);
  // An empty line measures as nothing; it still takes a line's height.
  std::optional<Gdiplus::SizeF> size;
  if (!display.empty()) size = measurer.Measure(display);
  // The width of 2 keeps an empty or unmeasurable line from being zero wide.
  if (!size) size = Gdiplus::SizeF(2, reference_.Height);
  Rect& rect = lines_[index].rect;
  rect.x = 0;
  rect.width = size->Width;
  // A box with the horizontal bar, or with no bars, gives every line the reference height; a box
  // with only the vertical bar takes the measured height, which can span several wrapped rows.
  const bool fixedHeight = (scrollFlags & kEditScrollHorizontal) != 0 || scrollFlags == 0;
  rect.height = fixedHeight ? static_cast<float>(lineHeight_) : size->Height;
  if (rect.width > static_cast<float>(maxWidth_)) maxWidth_ = static_cast<int>(rect.width);
}

void ExEditBuffer::PlaceLinesFrom(std::size_t index) {
  // Placing resumes at the bottom of the line above, so lines above index keep their tops.
  float y = 0;
  if (index > 0) {
    const Rect& above = lines_[index - 1].rect;
    y = static_cast<float>(static_cast<int>(above.y + above.height));
  }
  for (std::size_t i = index; i < lines_.size(); ++i) {
    lines_[i].rect.y = y;
    // Each top is truncated to a whole unit, and totalHeight_ becomes the last line's bottom.
    y = static_cast<float>(static_cast<int>(y + lines_[i].rect.height));
  }
  totalHeight_ = static_cast<int>(y);
}

void ExEditBuffer::RecomputeMaxWidth() {
  maxWidth_ = 0;
  for (const Line& line : lines_) {
    if (line.rect.width > static_cast<float>(maxWidth_)) maxWidth_ = static_cast<int>(line.rect.width);
  }
}

}  // namespace tandrel

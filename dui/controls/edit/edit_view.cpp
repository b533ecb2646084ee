/*
 * Holds an edit box's view geometry, built on GDI+ measurement of character ranges.
 * MeasureTextRegion and MeasureTextRange give the extents of characters laid out in a line's
 * rectangle. LineAtY maps a content y to a line. CaretRect measures the character before the
 * caret, can move the offsets to show it, and then recomputes it. ClampScroll, ScrollToEnd and
 * Wheel adjust the offsets. HitTest and CharIndexAt turn a point into a column by bisection over
 * the measured characters.
 */
#include "dui/controls/edit/edit_view_p.h"

#include <algorithm>
#include <string>

#include "dui/controls/paint_routines.h"
#include "dui/core/gdiplus_services.h"

namespace tandrel {

namespace {

// Both edges count, so a y on a shared border matches whichever line the search reaches first.
bool Holds(const Rect& r, float y) noexcept { return r.y <= y && y <= r.y + r.height; }

int Truncate(float value) noexcept { return static_cast<int>(value); }

}  // namespace

bool MeasureTextRegion(const EditTextTools& tools, std::wstring_view text, int first, int length,
                       const Rect& layout, RegionHandle& region) {
  if (tools.graphics == nullptr || tools.font == nullptr || tools.format == nullptr) return false;
  const Gdiplus::CharacterRange range(first, length);
  // The measurable range stays set on the shared format after this call.
  if (gp::GdipSetStringFormatMeasurableCharacterRanges(tools.format, 1, &range) != Gdiplus::Ok) {
    return false;
  }
  region = gdip::CreateRegion(Gdiplus::RectF());
  if (!region) return false;
  Gdiplus::GpRegion* regions[] = {region.get()};
  return gp::GdipMeasureCharacterRanges(tools.graphics, text.data(), static_cast<INT>(text.size()),
                                        tools.font, ToRectF(layout), tools.format, 1,
                                        regions) == Gdiplus::Ok;
}

int EditView::LineAtY(const ExEditBuffer& buffer, float y, int start) const noexcept {
  if (!buffer.IsValidLine(start)) start = 1;
  // Searches downward when y is at or below the start line's top, otherwise upward. It stops at
  // the first line holding y, or when it runs past the lines.
  const int step = y >= buffer.LineRect(start).y ? 1 : -1;
  for (int line = start; buffer.IsValidLine(line); line += step) {
    if (Holds(buffer.LineRect(line), y)) return line;
  }
  return y > 0 ? buffer.LineCount() : 0;
}

Rect EditView::CaretRect(const ExEditBuffer& buffer, const EditTextTools& tools, int line,
                         int& index, bool scrollIntoView, float margin, bool multiLine) {
  const Rect r = buffer.LineRect(line);
  const std::wstring t = buffer.DisplayLine(line);
  const int n = static_cast<int>(t.size());
  // For a line "abc", an index of 3 becomes 2, which places the caret after 'c'.
  if (index >= n) index -= 1;
  // Used for index -1 or a failed measure: a one-wide box at the line start, so the caret lands 1
  // to its right.
  Rect box{r.x, r.y, 1, r.height};
  if (index >= 0) {
    if (std::optional<Rect> measured =
            MeasureTextRange(tools.graphics, t, tools.font, tools.format, index, 1, r)) {
      box = *measured;
      if (box.width == 0 && box.height == 0) {
        // A character that measures as nothing (a trailing tab): measure with a space after it.
        if (std::optional<Rect> padded = MeasureTextRange(tools.graphics, t + L" ", tools.font,
                                                          tools.format, index, 1, r)) {
          box = *padded;
          box.x -= static_cast<float>(buffer.CharWidth()) / 2;
        }
      }
    }
  }
  // The caret sits at the measured character's right edge, in control coordinates, raised by 2.
  box.x += box.width + textRect.x;
  box.y += textRect.y - 2;
  box.x += static_cast<float>(scrollX);
  box.y += static_cast<float>(scrollY);
  box.height = static_cast<float>(buffer.LineHeight() + (multiLine ? 1 : 0));
  box.width = 1;
  if (scrollIntoView) {
    if (box.y < textRect.y - 2) {
      // Above the top, the view scrolls by the overshoot plus one caret height. With textRect.y 4,
      // scrollY -100, box.y -20 and a height of 16, scrollY becomes -64.
      scrollY = Truncate(static_cast<float>(scrollY) - box.y + box.height);
    } else if (box.y + box.height > textRect.y + textRect.height - 2) {
      // Below the bottom, the view moves down only one caret height plus margin, so a caret
      // further down can stay hidden.
      scrollY = Truncate(static_cast<float>(scrollY) - box.height - margin);
    }
    if (box.x > textRect.x + textRect.width) {
      scrollX = Truncate(static_cast<float>(scrollX) - (box.x - textRect.width));
    } else if (box.x < textRect.x) {
      // Past the left edge, the caret is brought back inside plus a fifth of the width. With
      // textRect.x 4, width 200 and box.x -10, scrollX grows by 54.
      scrollX = Truncate(static_cast<float>(scrollX) + textRect.x - box.x + textRect.width / 5);
    }
  }
  ClampScroll(buffer);
  // The rect is recomputed with the final offsets and no further scrolling, so the returned rect
  // matches what is drawn.
  if (scrollIntoView) return CaretRect(buffer, tools, line, index, false, 0, multiLine);
  return box;
}

void EditView::ClampScroll(const ExEditBuffer& buffer) noexcept {
  // An offset past the content's end is pinned there: with a total height of 500, a text height of
  // 200 and scrollY -350, scrollY becomes -300. The later min with 0 keeps text shorter than the
  // view at the top.
  if (static_cast<float>(-scrollY) > static_cast<float>(buffer.TotalHeight()) - textRect.height) {
    scrollY = Truncate(textRect.height - static_cast<float>(buffer.TotalHeight()));
  }
  if (static_cast<float>(-scrollX) > static_cast<float>(buffer.MaxWidth()) - textRect.width) {
    scrollX = Truncate(textRect.width - static_cast<float>(buffer.MaxWidth()));
  }
  scrollX = std::min(scrollX, 0);
  scrollY = std::min(scrollY, 0);
}

void EditView::ScrollToEnd(const ExEditBuffer& buffer) noexcept {
  scrollY = Truncate(textRect.y - (static_cast<float>(buffer.TotalHeight()) - textRect.height));
}

void EditView::Wheel(const ExEditBuffer& buffer, int delta) noexcept {
  // Three line heights per notch: a line height of 16 gives 48.
  const int step = Truncate(3.0f * static_cast<float>(buffer.LineHeight()));
  scrollY += delta > 0 ? step : -step;
  if (static_cast<float>(-scrollY) > static_cast<float>(buffer.TotalHeight()) - textRect.height) {
    scrollY = Truncate(textRect.height - static_cast<float>(buffer.TotalHeight()));
  }
  // Last, so a text shorter than the view stays at the top.
  scrollY = std::min(scrollY, 0);
}

bool EditView::CaretVisible() const noexcept {
  const float x = caretRect.x;
  // Adding 2 undoes the 2 that CaretRect raises the caret by. The foot uses the height of
  // lastCaretRect.
  const float y = caretRect.y + 2;
  return x >= textRect.x && x < textRect.x + textRect.width && y >= textRect.y &&
         y < textRect.y + textRect.height &&
         caretRect.y + lastCaretRect.height <= textRect.y + textRect.height;
}

int EditView::HitTest(const ExEditBuffer& buffer, const EditTextTools& tools, float x, float y,
                      int scrollFlags, int& line) const {
  // The point in text-area coordinates, truncated. Subtracting scrollY later turns it into content
  // coordinates.
  float px = static_cast<float>(Truncate(x - textRect.x));
  float py = static_cast<float>(Truncate(y - textRect.y));
  line = std::max(1, LineAtY(buffer, py - static_cast<float>(scrollY), firstVisibleLine));
  px = std::max(px, 0.0f);
  // Points above the content go to its top, and points below it go to its bottom.
  if (py - static_cast<float>(scrollY) <= 0) {
    py = static_cast<float>(scrollY);
  } else if (py - static_cast<float>(scrollY) > static_cast<float>(buffer.TotalHeight())) {
    py = static_cast<float>(buffer.TotalHeight() + scrollY);
  }
  Rect r = buffer.LineRect(line);
  r.x += static_cast<float>(scrollX);
  r.y += static_cast<float>(scrollY);
  // The same trick as in DrawLine keeps the right and bottom edges fixed while scrolling.
  r.width -= static_cast<float>(scrollX);
  r.height -= static_cast<float>(scrollY);
  // A zero layout height leaves GDI+ no height limit, so a box that scrolls only vertically lays
  // the line out unbounded downward.
  if (scrollFlags == kEditScrollVertical) r.height = 0;
  std::wstring t = buffer.DisplayLine(line);
  // An empty line is measured as one tab; the final clamp still gives column 0.
  if (t.empty()) t = L"\t";
  RegionHandle region;
  if (MeasureTextRegion(tools, t, 0, static_cast<int>(t.size()), r, region)) {
    // Finds the visual row holding py, widened by 2 above and below. Clamping px into that row
    // makes a point right of a row's end hit its last character.
    for (Gdiplus::RectF scan : gdip::RegionScans(region.get())) {
      scan.Y -= 2;
      scan.Height += 4;
      if (py < scan.Y || py >= scan.Y + scan.Height) continue;
      px = std::max(px, scan.X);
      px = std::min(px, scan.X + scan.Width);
      break;
    }
  }
  return std::clamp(CharIndexAt(tools, t, r, px, py), 0, buffer.LineLength(line));
}

// The search assumes layout order. A character below the point moves the search left, one in the
// same band compares x, and one above moves it right. Each probe's box is widened 6 up and 5 down.
int EditView::CharIndexAt(const EditTextTools& tools, std::wstring_view t, const Rect& r, float x,
                          float y) {
  int low = 0;
  int high = static_cast<int>(t.size());
  int mid = 0;
  bool found = false;
  Rect bounds;
  while (high >= low) {
    mid = (low + high) / 2;
    const std::optional<Rect> measured =
        MeasureTextRange(tools.graphics, t, tools.font, tools.format, mid, 1, r);
    // If a measure fails, the last probed index is returned.
    if (!measured) break;
    bounds = *measured;
    bounds.y -= 6;
    bounds.height += 11;
    if (bounds.x <= x && x < bounds.x + bounds.width && bounds.y <= y && y < bounds.y + bounds.height) {
      found = true;
      break;
    }
    if (bounds.y > y) {
      high = mid - 1;
    } else if (bounds.y + bounds.height >= y) {
      if (bounds.x > x) {
        high = mid - 1;
      } else {
        low = mid + 1;
      }
    } else {
      low = mid + 1;
    }
  }
  // A point in the right half of character 4 gives 5. Without a hit, the last probed index is
  // returned as it is.
  return mid + (found && x > bounds.x + bounds.width / 2 ? 1 : 0);
}

}  // namespace tandrel

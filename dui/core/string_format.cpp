/*
 * Wraps a GDI+ string format, with one method per property: given a value, the method sets it;
 * without one, it reads it.
 */
#include "dui/core/string_format.h"

#include <utility>

namespace tandrel {

bool ExStringFormat::Create(int flags, std::optional<LANGID> language) {
  // The old format is deleted even when creation then fails, which leaves none.
  format_.reset();
  return gp::GdipCreateStringFormat(flags, language.value_or(0), format_.put()) == Gdiplus::Ok;
}

int ExStringFormat::Align(std::optional<int> value) {
  if (value) {
    if (format_) gp::GdipSetStringFormatAlign(format_.get(), static_cast<Gdiplus::StringAlignment>(*value));
    // Returns the given value even when there is no format to apply it to.
    return *value;
  }
  Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear;
  // With no format the default Near is returned; the other getters likewise fall back to None or
  // 0.
  if (format_) gp::GdipGetStringFormatAlign(format_.get(), &align);
  return static_cast<int>(align);
}

int ExStringFormat::Trimming(std::optional<int> value) {
  if (value) {
    if (format_) gp::GdipSetStringFormatTrimming(format_.get(), static_cast<Gdiplus::StringTrimming>(*value));
    return *value;
  }
  Gdiplus::StringTrimming trimming = Gdiplus::StringTrimmingNone;
  if (format_) gp::GdipGetStringFormatTrimming(format_.get(), &trimming);
  return static_cast<int>(trimming);
}

int ExStringFormat::HotkeyPrefix(std::optional<int> value) {
  if (value) {
    if (format_) gp::GdipSetStringFormatHotkeyPrefix(format_.get(), *value);
    return *value;
  }
  INT prefix = 0;
  if (format_) gp::GdipGetStringFormatHotkeyPrefix(format_.get(), &prefix);
  return prefix;
}

int ExStringFormat::Flags(std::optional<int> value) {
  if (value) {
    if (format_) gp::GdipSetStringFormatFlags(format_.get(), *value);
    return *value;
  }
  INT flags = 0;
  if (format_) gp::GdipGetStringFormatFlags(format_.get(), &flags);
  return flags;
}

}  // namespace tandrel

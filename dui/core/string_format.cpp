#include "dui/core/string_format.h"

#include <utility>

namespace tandrel {

ExStringFormat::~ExStringFormat() {
  if (owns_ && format_) gp::GdipDeleteStringFormat(format_);
}

void ExStringFormat::Delete() noexcept {
  if (format_) gp::GdipDeleteStringFormat(format_);
  format_ = nullptr;
}

bool ExStringFormat::Create(int flags, std::optional<LANGID> language, std::optional<bool> owns) {
  // An owned format is deleted before it is replaced, whatever the new flag,
  // so re-creating never leaks.
  if (owns_ && format_) gp::GdipDeleteStringFormat(format_);
  format_ = nullptr;
  owns_ = owns.value_or(true);
  return gp::GdipCreateStringFormat(flags, language.value_or(0), &format_) == Gdiplus::Ok;
}

int ExStringFormat::Align(std::optional<int> value) {
  if (value) {
    if (format_) gp::GdipSetStringFormatAlign(format_, static_cast<Gdiplus::StringAlignment>(*value));
    return *value;
  }
  Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear;
  if (format_) gp::GdipGetStringFormatAlign(format_, &align);
  return static_cast<int>(align);
}

int ExStringFormat::Trimming(std::optional<int> value) {
  if (value) {
    if (format_) gp::GdipSetStringFormatTrimming(format_, static_cast<Gdiplus::StringTrimming>(*value));
    return *value;
  }
  Gdiplus::StringTrimming trimming = Gdiplus::StringTrimmingNone;
  if (format_) gp::GdipGetStringFormatTrimming(format_, &trimming);
  return static_cast<int>(trimming);
}

int ExStringFormat::HotkeyPrefix(std::optional<int> value) {
  if (value) {
    if (format_) gp::GdipSetStringFormatHotkeyPrefix(format_, *value);
    return *value;
  }
  INT prefix = 0;
  if (format_) gp::GdipGetStringFormatHotkeyPrefix(format_, &prefix);
  return prefix;
}

int ExStringFormat::Flags(std::optional<int> value) {
  if (value) {
    if (format_) gp::GdipSetStringFormatFlags(format_, *value);
    return *value;
  }
  INT flags = 0;
  if (format_) gp::GdipGetStringFormatFlags(format_, &flags);
  return flags;
}

StringFormatHandle ExStringFormat::TakeFormat() noexcept {
  owns_ = true;
  return StringFormatHandle(std::exchange(format_, nullptr));
}

}  // namespace tandrel

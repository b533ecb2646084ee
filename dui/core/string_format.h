// A GDI+ string format to configure property by property: the object owns
// its format (a StringFormatHandle) until TakeFormat hands it over. Controls
// make one, configure it and take the handle.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <optional>
#include <utility>

#include "dui/core/handles.h"

namespace tandrel {

class ExStringFormat {
 public:
  ExStringFormat() noexcept = default;
  ExStringFormat(const ExStringFormat&) = delete;
  ExStringFormat& operator=(const ExStringFormat&) = delete;
  virtual ~ExStringFormat() = default;

  // Deletes the held format.
  virtual void reset() noexcept { format_.reset(); }
  // A new format with the flags and language (0 when absent); the old one is deleted.
  virtual bool Create(int flags, std::optional<LANGID> language = std::nullopt);
  // Property operations: set when a value is given; return the value given or the current one.
  virtual int Align(std::optional<int> value = std::nullopt);
  virtual int Trimming(std::optional<int> value = std::nullopt);
  virtual int HotkeyPrefix(std::optional<int> value = std::nullopt);
  virtual int Flags(std::optional<int> value = std::nullopt);
  [[nodiscard]] virtual Gdiplus::GpStringFormat* Format() const noexcept { return format_.get(); }
  // Hands the format over; this object holds nothing afterwards.
  [[nodiscard]] StringFormatHandle TakeFormat() noexcept { return std::move(format_); }

 private:
  StringFormatHandle format_;
};

}  // namespace tandrel

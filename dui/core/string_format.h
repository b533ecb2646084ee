// A GDI+ string format with an owns flag: an owning object deletes the
// format when it is destroyed or re-created. Controls make one that does not
// own its format, configure it and take the handle.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <optional>

#include "dui/core/handles.h"

namespace tandrel {

class ExStringFormat {
 public:
  ExStringFormat() noexcept = default;
  ExStringFormat(const ExStringFormat&) = delete;
  ExStringFormat& operator=(const ExStringFormat&) = delete;
  virtual ~ExStringFormat();

  // Deletes the held format (owned or not) and forgets it.
  virtual void Delete() noexcept;
  // A new format with the flags and language (0 when absent); owns defaults to true.
  virtual bool Create(int flags, std::optional<LANGID> language = std::nullopt, std::optional<bool> owns = std::nullopt);
  // Property operations: set when a value is given; return the value given or the current one.
  virtual int Align(std::optional<int> value = std::nullopt);
  virtual int Trimming(std::optional<int> value = std::nullopt);
  virtual int HotkeyPrefix(std::optional<int> value = std::nullopt);
  virtual int Flags(std::optional<int> value = std::nullopt);
  [[nodiscard]] virtual Gdiplus::GpStringFormat* Format() const noexcept { return format_; }
  // Hands the format over as an owning handle; this object holds nothing afterwards.
  [[nodiscard]] StringFormatHandle TakeFormat() noexcept;
  [[nodiscard]] bool owns() const noexcept { return owns_; }

 private:
  Gdiplus::GpStringFormat* format_ = nullptr;
  bool owns_ = true;
};

}  // namespace tandrel

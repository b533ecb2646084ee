// The settings window's model: the texts of its fields, read from the
// settings, checked, and turned into the values Tandrel.ini gets. Kept apart
// from the window so that every rule can be tried without one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_writer.h"

namespace tandrel {

enum class SettingsField { kAddress, kPause, kRetries, kParallel, kProxy, kOutputFile };

struct SettingsForm {
  std::wstring address;
  std::wstring pause;
  std::wstring retries;
  std::wstring parallel;
  std::wstring proxy;       // "system", "direct", "host:port" or "http://host:port"
  std::wstring outputFile;  // as the ini holds it: relative to the program, or absolute
  OutputEncoding encoding = OutputEncoding::kGbk;
  bool newOnly = false;
};

// A field's value that cannot be taken, and the short reason shown beside it.
struct FieldRefusal {
  SettingsField field;
  std::wstring reason;
};

// The allowed range of a number field, shown beside it ("0–5 次").
[[nodiscard]] std::wstring FieldRangeText(SettingsField field);

// The proxy as the settings hold it, both ways (the one place that knows where).
[[nodiscard]] std::wstring ProxyOfSettings(const AppSettings& settings);
void SetProxyOfSettings(AppSettings& settings, std::wstring_view proxy);

// The form for the settings in force; the output file is shown relative to
// the program's folder when it lies there.
[[nodiscard]] SettingsForm FormOfSettings(const AppSettings& settings, const std::wstring& programDirectory);

// Every field whose text cannot be taken, in the window's order; empty when
// all can.
[[nodiscard]] std::vector<FieldRefusal> CheckForm(const SettingsForm& form, const std::wstring& programDirectory);

// The settings a valid form gives, on top of `current` (contacts and the
// rest stay as they are).
[[nodiscard]] AppSettings ApplyForm(const SettingsForm& form, AppSettings current,
                                    const std::wstring& programDirectory);

// The ini's keys for a valid form, in the file's order.
[[nodiscard]] std::vector<SettingValue> FormValues(const SettingsForm& form);

}  // namespace tandrel

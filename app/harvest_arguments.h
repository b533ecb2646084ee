// tandrel-harvest's command line, read by the rules Tandrel.ini and the
// settings window use, so that all three take and refuse the same values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"

namespace tandrel {

inline constexpr NumberRange kOutputWaitRange{0, 999999999};  // seconds
inline constexpr std::uint32_t kDefaultOutputWaitSeconds = 30;

struct HarvestArguments {
  std::string baseUrl;  // as NormaliseSearchAddress gives it
  std::wstring output;
  std::uint32_t waitMilliseconds = kDefaultPauseMilliseconds;
  std::uint32_t parallel = 1;
  std::uint32_t retries = kDefaultRetries;
  std::uint32_t outputWaitSeconds = kDefaultOutputWaitSeconds;
  std::optional<std::wstring> keywords;
  bool utf8 = false;
  bool newOnly = false;
  bool resume = false;
  OutputEncoding outputEncoding = OutputEncoding::kGbk;
  ProxySetting proxy;
};

// The arguments after the program's name (args[0]), or in `error` what is
// wrong with them, naming the argument first.
[[nodiscard]] std::optional<HarvestArguments> ParseHarvestArguments(const std::vector<std::wstring>& args,
                                                                    std::wstring& error);

}  // namespace tandrel

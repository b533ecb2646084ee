/*
 * Reads the harvester's command line into HarvestArguments and stops at the first bad argument,
 * with a message in error. Arguments are read in order from args[1]. Each valued option takes its
 * value either after = in the same argument or from the next argument, while the three flags take
 * none. Numbers go through ParseSettingNumber with the shared ranges, and addresses, encodings and
 * proxies through their own parsers. A repeated option overwrites the earlier value, and
 * --base-url and --output must each appear.
 */
#include "app/harvest_arguments.h"

#include <string_view>

namespace tandrel {
namespace {

// A range of 0 and 5 reads "0 to 5".
std::wstring RangeText(NumberRange range) {
  return std::to_wstring(range.low) + L" to " + std::to_wstring(range.high);
}

// Reads a number argument into `value`; false with `error` set when it is out of range.
bool ReadNumber(std::wstring_view name, const std::wstring& text, NumberRange range, std::wstring_view unit,
                std::uint32_t& value, std::wstring& error) {
  // On failure `value` is left as it was, so the field keeps its default.
  const std::optional<std::uint32_t> number = ParseSettingNumber(text, range);
  if (!number) {
    // For --wait-ms with "abc" the message reads "--wait-ms must be a whole number of milliseconds
    // from … to …: abc"; an empty unit drops that phrase.
    error = std::wstring(name) + L" must be a whole number" + std::wstring(unit) + L" from " + RangeText(range) +
            L": " + text;
    return false;
  }
  value = *number;
  return true;
}

}  // namespace

std::optional<HarvestArguments> ParseHarvestArguments(const std::vector<std::wstring>& args, std::wstring& error) {
  HarvestArguments parsed;
  bool haveBase = false;
  bool haveOutput = false;
  // args[0] is the program's name and is skipped.
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::wstring name = args[i];
    std::optional<std::wstring> inlineValue;
    // Only an argument starting with -- is split, at its first =. So --output=a=b gives the value
    // a=b, and a bare argument containing = stays whole.
    if (const std::size_t equals = name.find(L'='); name.rfind(L"--", 0) == 0 && equals != std::wstring::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    // A flag given a value, as in --utf8=1, is refused rather than ignored.
    if (name == L"--utf8" || name == L"--new-only" || name == L"--resume") {
      if (inlineValue) {
        error = name + L" takes no value";
        return std::nullopt;
      }
      (name == L"--utf8" ? parsed.utf8 : name == L"--new-only" ? parsed.newOnly : parsed.resume) = true;
      continue;
    }
    // Checked before any value is taken, so an unknown name never swallows the next argument.
    if (name != L"--base-url" && name != L"--output" && name != L"--wait-ms" && name != L"--parallel" &&
        name != L"--retries" && name != L"--keywords" && name != L"--output-encoding" &&
        name != L"--output-wait" && name != L"--proxy") {
      error = L"unknown argument " + name;
      return std::nullopt;
    }
    std::wstring v;
    if (inlineValue) {
      v = *inlineValue;
    } else if (i + 1 < args.size()) {
      // The next argument is taken even if it starts with --, so "--output --resume" names a file
      // "--resume".
      v = args[++i];
    } else {
      error = name + L" needs a value";
      return std::nullopt;
    }
    if (name == L"--base-url") {
      parsed.baseUrl = NormaliseSearchAddress(v);
      if (parsed.baseUrl.empty()) {
        error = L"--base-url must be an http:// or https:// address of a host and an optional port, without a path: " + v;
        return std::nullopt;
      }
      haveBase = true;
    } else if (name == L"--output") {
      // Catches both "--output=" and an empty next argument.
      if (v.empty()) {
        error = L"--output needs a file name";
        return std::nullopt;
      }
      parsed.output = v;
      haveOutput = true;
    } else if (name == L"--wait-ms") {
      if (!ReadNumber(name, v, kPauseRange, L" of milliseconds", parsed.waitMilliseconds, error)) return std::nullopt;
    } else if (name == L"--parallel") {
      if (!ReadNumber(name, v, kParallelRange, L"", parsed.parallel, error)) return std::nullopt;
    } else if (name == L"--retries") {
      if (!ReadNumber(name, v, kRetriesRange, L"", parsed.retries, error)) return std::nullopt;
    } else if (name == L"--output-wait") {
      if (!ReadNumber(name, v, kOutputWaitRange, L" of seconds", parsed.outputWaitSeconds, error)) {
        return std::nullopt;
      }
    } else if (name == L"--output-encoding") {
      const std::optional<OutputEncoding> encoding = ParseOutputEncoding(v);
      if (!encoding) {
        error = L"--output-encoding must be gbk or utf-8: " + v;
        return std::nullopt;
      }
      parsed.outputEncoding = *encoding;
    } else if (name == L"--proxy") {
      const std::optional<ProxySetting> proxy = ParseProxySetting(v);
      if (!proxy) {
        error = L"--proxy must be system, direct or HOST:PORT: " + v;
        return std::nullopt;
      }
      parsed.proxy = *proxy;
    } else {
      if (v.empty()) {
        error = L"--keywords needs a file name";
        return std::nullopt;
      }
      parsed.keywords = v;
    }
  }
  if (!haveBase || !haveOutput) {
    // When both are missing, --base-url is the one named.
    error = haveBase ? L"--output is missing" : L"--base-url is missing";
    return std::nullopt;
  }
  return parsed;
}

}  // namespace tandrel

// Tandrel.ini, the settings window and tandrel-harvest's command line take
// the same numbers and addresses, and refuse the same ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/harvest_arguments.h"
#include "app/settings.h"
#include "app/settings_form.h"

namespace tandrel {
namespace {

// The program's folder, handed to each reader for resolving the output file.
const std::wstring kDir = L"C:\\Programs\\Tandrel";

// The four settings that the ini, the settings window and the command line all take.
enum class Setting { kPause, kRetries, kParallel, kAddress };

// Where one setting lives in each reader: its key under [search], its command-line option and its
// window field.
struct Reading {
  const char* iniKey;
  const wchar_t* argument;
  SettingsField field;
};

// kAddress breaks out to the return below, so the function returns on every path, even for a value
// outside the enum. FieldOf and both ValueOf overloads do the same.
Reading ReadingOf(Setting setting) {
  switch (setting) {
    case Setting::kPause: return {"pause", L"--wait-ms", SettingsField::kPause};
    case Setting::kRetries: return {"retries", L"--retries", SettingsField::kRetries};
    case Setting::kParallel: return {"parallel", L"--parallel", SettingsField::kParallel};
    case Setting::kAddress: break;
  }
  return {"address", L"--base-url", SettingsField::kAddress};
}

// A reference into the form, so the test can overwrite just that one field.
std::wstring& FieldOf(SettingsForm& form, Setting setting) {
  switch (setting) {
    case Setting::kPause: return form.pause;
    case Setting::kRetries: return form.retries;
    case Setting::kParallel: return form.parallel;
    case Setting::kAddress: break;
  }
  return form.address;
}

// The setting's value as text, as the settings hold it.
std::string ValueOf(const AppSettings& settings, Setting setting) {
  switch (setting) {
    case Setting::kPause: return std::to_string(settings.pauseMilliseconds);
    case Setting::kRetries: return std::to_string(settings.retries);
    case Setting::kParallel: return std::to_string(settings.parallelWords);
    case Setting::kAddress: break;
  }
  return settings.searchAddress;
}

// Numbers come out as decimal text, so either source compares directly with a case's taken text.
std::string ValueOf(const HarvestArguments& arguments, Setting setting) {
  switch (setting) {
    case Setting::kPause: return std::to_string(arguments.waitMilliseconds);
    case Setting::kRetries: return std::to_string(arguments.retries);
    case Setting::kParallel: return std::to_string(arguments.parallel);
    case Setting::kAddress: break;
  }
  return arguments.baseUrl;
}

TEST(SettingsAndArguments, IniWindowAndCommandLineTakeAndRefuseTheSameValues) {
  // Each text goes through all three readers. taken may differ from text: spaces are trimmed ("
  // 750 " gives 750), and the scheme is lowercased and a trailing slash dropped while the host
  // keeps its case. Edges: pause 0 to 3600000, retries 0 to 5, parallel 1 to 16, port 1 to 65535.
  // A sign, fraction, path, query, blank or missing scheme is refused.
  const struct {
    Setting setting;
    const char* text;
    const char* taken;  // nullptr: refused
  } cases[] = {
      {Setting::kPause, "0", "0"},
      {Setting::kPause, "3600000", "3600000"},
      {Setting::kPause, " 750 ", "750"},
      {Setting::kPause, "3600001", nullptr},
      {Setting::kPause, "999999999", nullptr},
      {Setting::kPause, "1000000000", nullptr},
      {Setting::kPause, "-1", nullptr},
      {Setting::kPause, "1.5", nullptr},
      {Setting::kPause, "", nullptr},
      {Setting::kRetries, "0", "0"},
      {Setting::kRetries, "5", "5"},
      {Setting::kRetries, "6", nullptr},
      {Setting::kRetries, "+1", nullptr},
      {Setting::kParallel, "0", nullptr},
      {Setting::kParallel, "1", "1"},
      {Setting::kParallel, "16", "16"},
      {Setting::kParallel, "17", nullptr},
      {Setting::kAddress, "http://127.0.0.1:9000", "http://127.0.0.1:9000"},
      {Setting::kAddress, "HTTPS://M.example.com/", "https://M.example.com"},
      {Setting::kAddress, "http://[::1]:65535", "http://[::1]:65535"},
      {Setting::kAddress, "http://h:65536", nullptr},
      {Setting::kAddress, "http://h:0", nullptr},
      {Setting::kAddress, "http://h/search", nullptr},
      {Setting::kAddress, "http://h?q=1", nullptr},
      {Setting::kAddress, "http://h x", nullptr},
      {Setting::kAddress, "http://", nullptr},
      {Setting::kAddress, "ftp://h", nullptr},
      {Setting::kAddress, "127.0.0.1:8765", nullptr},
  };
  const AppSettings defaults;
  for (const auto& c : cases) {
    const Reading reading = ReadingOf(c.setting);
    const std::string narrow = c.text;
    const std::wstring text(narrow.begin(), narrow.end());
    const std::string name = std::string(reading.iniKey) + "=\"" + c.text + "\"";

    // A one-key ini under [search]. A value the ini refuses leaves the default rather than
    // failing, so the expectation falls back to defaults.
    const std::string ini = std::string("[search]\r\n") + reading.iniKey + "=" + c.text + "\r\n";
    const AppSettings fromIni =
        ParseSettings(std::span(reinterpret_cast<const std::uint8_t*>(ini.data()), ini.size()), kDir);
    EXPECT_EQ(ValueOf(fromIni, c.setting), c.taken ? c.taken : ValueOf(defaults, c.setting)) << name << " (ini)";

    // The form starts from the defaults, so a refusal at this setting's field can only come from
    // the text under test; refusals at other fields are ignored.
    SettingsForm form = FormOfSettings(defaults, kDir);
    FieldOf(form, c.setting) = text;
    bool refused = false;
    for (const FieldRefusal& refusal : CheckForm(form, kDir)) refused = refused || refusal.field == reading.field;
    EXPECT_EQ(refused, c.taken == nullptr) << name << " (window)";
    if (c.taken) {
      // A taken value must also come out of ApplyForm as the same text.
      EXPECT_EQ(ValueOf(ApplyForm(form, defaults, kDir), c.setting), c.taken) << name << " (window)";
    }

    // --output is always given. --base-url is added only when the address is not under test,
    // because otherwise the case's own --base-url supplies it.
    std::vector<std::wstring> args = {L"tandrel-harvest", L"--output", L"t.txt"};
    if (c.setting != Setting::kAddress) args.insert(args.end(), {L"--base-url", L"http://127.0.0.1:8765"});
    args.insert(args.end(), {reading.argument, text});
    std::wstring error;
    const std::optional<HarvestArguments> arguments = ParseHarvestArguments(args, error);
    ASSERT_EQ(arguments.has_value(), c.taken != nullptr) << name << " (command line)";
    if (arguments) {
      EXPECT_EQ(ValueOf(*arguments, c.setting), c.taken) << name << " (command line)";
    } else {
      // A refused value yields no arguments and an error that begins with the option's name
      // followed by " must be ".
      EXPECT_EQ(error.rfind(std::wstring(reading.argument) + L" must be ", 0), 0u) << name << " (command line)";
    }
  }
}

}  // namespace
}  // namespace tandrel

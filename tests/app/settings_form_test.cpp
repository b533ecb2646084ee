// The settings window's model: what it shows of the settings, what it
// refuses, and what it hands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_form.h"

namespace tandrel {
namespace {

// The program's folder; a bare file name in the form stands for a file in it.
const std::wstring kDir = L"C:\\Programs\\Tandrel";

// Default settings with the output beside the program. The refusal cases change one field of it
// and expect exactly one refusal, so the rest of the form must pass CheckForm.
SettingsForm ValidForm() {
  AppSettings settings;
  settings.outputFile = kDir + L"\\titles.txt";
  return FormOfSettings(settings, kDir);
}

TEST(SettingsForm, ShowsTheSettingsInForceWithAFileBesideTheProgramAsItsName) {
  AppSettings settings;
  settings.searchAddress = "https://m.example.com";
  settings.pauseMilliseconds = 0;
  settings.retries = 5;
  settings.parallelWords = 8;
  settings.outputFile = kDir + L"\\titles.txt";
  settings.outputEncoding = OutputEncoding::kUtf8;
  settings.newOnly = true;
  const SettingsForm form = FormOfSettings(settings, kDir);
  // Numbers show as decimal text and the address as it is held. The output file in kDir itself
  // shows by its bare name.
  EXPECT_EQ(form.address, L"https://m.example.com");
  EXPECT_EQ(form.pause, L"0");
  EXPECT_EQ(form.retries, L"5");
  EXPECT_EQ(form.parallel, L"8");
  EXPECT_EQ(form.proxy, ProxyOfSettings(settings));
  EXPECT_EQ(form.outputFile, L"titles.txt");
  EXPECT_EQ(form.encoding, OutputEncoding::kUtf8);
  EXPECT_TRUE(form.newOnly);
  // Elsewhere, or in a folder below the program's: the whole path.
  for (const std::wstring& path : {std::wstring(L"D:\\titles.txt"), kDir + L"\\out\\titles.txt", kDir + L"x\\titles.txt"}) {
    // The third path begins with kDir's characters but lies in a sibling folder, so matching kDir
    // as a plain prefix would wrongly shorten it.
    settings.outputFile = path;
    EXPECT_EQ(FormOfSettings(settings, kDir).outputFile, path);
  }
}

// Each case sets one field of a valid form through a pointer to member and expects one refusal, at
// that field, with a reason. Unlike the ini, the window refuses an empty proxy, and also an output
// path that is a folder, holds '?' or is drive-relative.
TEST(SettingsForm, EachBadValueIsRefusedAtItsField) {
  const struct {
    SettingsField field;
    std::wstring SettingsForm::*text;
    const wchar_t* value;
  } cases[] = {
      {SettingsField::kAddress, &SettingsForm::address, L""},
      {SettingsField::kAddress, &SettingsForm::address, L"ftp://example.com"},
      {SettingsField::kAddress, &SettingsForm::address, L"http://example.com/search"},
      {SettingsField::kAddress, &SettingsForm::address, L"http://example.com:99999"},
      {SettingsField::kPause, &SettingsForm::pause, L""},
      {SettingsField::kPause, &SettingsForm::pause, L"-1"},
      {SettingsField::kPause, &SettingsForm::pause, L"3600001"},
      {SettingsField::kPause, &SettingsForm::pause, L"2s"},
      {SettingsField::kRetries, &SettingsForm::retries, L"6"},
      {SettingsField::kRetries, &SettingsForm::retries, L"1.5"},
      {SettingsField::kParallel, &SettingsForm::parallel, L"0"},
      {SettingsField::kParallel, &SettingsForm::parallel, L"17"},
      {SettingsField::kProxy, &SettingsForm::proxy, L""},
      {SettingsField::kProxy, &SettingsForm::proxy, L"proxy.example.com"},
      {SettingsField::kProxy, &SettingsForm::proxy, L"socks5://127.0.0.1:1080"},
      {SettingsField::kProxy, &SettingsForm::proxy, L"127.0.0.1:0"},
      {SettingsField::kOutputFile, &SettingsForm::outputFile, L""},
      {SettingsField::kOutputFile, &SettingsForm::outputFile, L"D:\\out\\"},
      {SettingsField::kOutputFile, &SettingsForm::outputFile, L"titles?.txt"},
      {SettingsField::kOutputFile, &SettingsForm::outputFile, L"C:titles.txt"},
  };
  for (const auto& c : cases) {
    SettingsForm form = ValidForm();
    form.*c.text = c.value;
    const std::vector<FieldRefusal> refusals = CheckForm(form, kDir);
    ASSERT_EQ(refusals.size(), 1u) << testing::PrintToString(std::wstring(c.value));
    EXPECT_EQ(refusals[0].field, c.field) << testing::PrintToString(std::wstring(c.value));
    EXPECT_FALSE(refusals[0].reason.empty());
  }
}

TEST(SettingsForm, EveryFieldAtOnceIsRefusedInTheWindowsOrder) {
  SettingsForm form = ValidForm();
  // "?" is refused by every field, so all six refusals come back and the test pins their order.
  form.address = form.pause = form.retries = form.parallel = form.proxy = form.outputFile = L"?";
  std::vector<SettingsField> fields;
  for (const FieldRefusal& refusal : CheckForm(form, kDir)) fields.push_back(refusal.field);
  EXPECT_EQ(fields, (std::vector<SettingsField>{SettingsField::kAddress, SettingsField::kPause,
                                                SettingsField::kRetries, SettingsField::kParallel,
                                                SettingsField::kProxy, SettingsField::kOutputFile}));
}

TEST(SettingsForm, GoodValuesAtTheEdgesAreTakenAndHandedOn) {
  SettingsForm form = ValidForm();
  // These edge values must be taken: surrounding spaces are trimmed, and the scheme is lowercased
  // and the trailing slash dropped while the port stays. 3600000, 0 and 16 are each at the end of
  // their range.
  form.address = L" HTTPS://m.example.com:8443/ ";
  form.pause = L"3600000";
  form.retries = L"0";
  form.parallel = L" 16 ";
  form.proxy = L"http://127.0.0.1:3128";
  form.outputFile = L"out.txt";
  form.encoding = OutputEncoding::kUtf8;
  form.newOnly = true;
  ASSERT_TRUE(CheckForm(form, kDir).empty());

  AppSettings current;
  // Contacts have no field in the form, so ApplyForm must carry them over from current.
  current.contacts[0] = L"tencent://message/?uin=12345&Menu=yes";
  const AppSettings taken = ApplyForm(form, current, kDir);
  EXPECT_EQ(taken.searchAddress, "https://m.example.com:8443");
  EXPECT_EQ(taken.pauseMilliseconds, 3600000u);
  EXPECT_EQ(taken.retries, 0u);
  EXPECT_EQ(taken.parallelWords, 16u);
  // The bare name is resolved against kDir.
  EXPECT_EQ(taken.outputFile, kDir + L"\\out.txt");
  EXPECT_EQ(taken.outputEncoding, OutputEncoding::kUtf8);
  EXPECT_TRUE(taken.newOnly);
  EXPECT_EQ(taken.contacts[0], current.contacts[0]);

  // The ini gets the values the reader takes back to the same settings.
  std::wstring ini = L"[search]\r\n";
  // FormValues gives a section, key and value for each field. [output] is opened once, before the
  // first output value, and every later key is read in that section, so the round trip holds only
  // if search values come first.
  for (const SettingValue& value : FormValues(form)) {
    if (value.section == L"output" && ini.find(L"[output]") == std::wstring::npos) ini += L"[output]\r\n";
    ini += std::wstring(value.key) + L"=" + value.value + L"\r\n";
  }
  // Narrowing each wchar_t to char keeps the text intact only because every value here is ASCII.
  const std::string ascii(ini.begin(), ini.end());
  const AppSettings read = ParseSettings(std::vector<std::uint8_t>(ascii.begin(), ascii.end()), kDir);
  EXPECT_EQ(read.searchAddress, taken.searchAddress);
  EXPECT_EQ(read.pauseMilliseconds, taken.pauseMilliseconds);
  EXPECT_EQ(read.retries, taken.retries);
  EXPECT_EQ(read.parallelWords, taken.parallelWords);
  EXPECT_EQ(read.outputFile, taken.outputFile);
  EXPECT_EQ(read.outputEncoding, taken.outputEncoding);
  EXPECT_EQ(read.newOnly, taken.newOnly);
  // The proxy is written as the form holds it, scheme included, and not as the bare host:port that
  // ParseProxySetting keeps.
  EXPECT_NE(ini.find(L"proxy=http://127.0.0.1:3128\r\n"), std::wstring::npos);
}

}  // namespace
}  // namespace tandrel

/*
 * Moves settings between AppSettings and the settings window's field texts. FormOfSettings fills
 * the texts, and CheckForm lists what cannot be taken, using the parsers Tandrel.ini is read with.
 * ApplyForm and FormValues turn a form that passed into settings and into the ini's key values.
 * Each number field has one table row with its range and unit, so its check, range text and value
 * always agree.
 */
#include "app/settings_form.h"

#include <algorithm>
#include <cwctype>

#include "web/fetch_policy.h"

namespace tandrel {
namespace {

struct NumberRule {
  SettingsField field;
  NumberRange range;
  std::wstring_view unit;
};

// The rows' order is the order CheckForm refuses number fields in: pause, retries, parallel.
constexpr NumberRule kNumberRules[] = {
    {SettingsField::kPause, kPauseRange, L"\u6beb\u79d2"},  // 毫秒
    {SettingsField::kRetries, kRetriesRange, L"\u6b21"},     // 次
    {SettingsField::kParallel, kParallelRange, L"\u4e2a"},   // 个
};

const NumberRule* RuleOf(SettingsField field) {
  for (const NumberRule& rule : kNumberRules) {
    if (rule.field == field) return &rule;
  }
  return nullptr;
}

// Unlike the ini reader's Trim, this takes whatever iswspace counts as space.
std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && std::iswspace(text.front())) text.remove_prefix(1);
  while (!text.empty() && std::iswspace(text.back())) text.remove_suffix(1);
  return text;
}

const std::wstring& FieldText(const SettingsForm& form, SettingsField field) {
  switch (field) {
    case SettingsField::kPause: return form.pause;
    case SettingsField::kRetries: return form.retries;
    case SettingsField::kParallel: return form.parallel;
    // Every field but the three numbers gives the address text; callers ask only for number
    // fields.
    default: return form.address;
  }
}

// Only for the three number fields, whose rule exists. A text that fails its range falls back to
// the low end, so an unchecked form gives parallel 1 and pause 0.
std::uint32_t NumberOf(const SettingsForm& form, SettingsField field) {
  const NumberRule& rule = *RuleOf(field);
  return ParseSettingNumber(FieldText(form, field), rule.range).value_or(rule.range.low);
}

}  // namespace

std::wstring FieldRangeText(SettingsField field) {
  const NumberRule* rule = RuleOf(field);
  if (rule == nullptr) return {};
  return std::to_wstring(rule->range.low) + L"\u2013" + std::to_wstring(rule->range.high) + L" " +
         std::wstring(rule->unit);
}

std::wstring ProxyOfSettings(const AppSettings& settings) { return ProxySettingText(settings.proxy); }

void SetProxyOfSettings(AppSettings& settings, std::wstring_view proxy) {
  if (const std::optional<ProxySetting> parsed = ParseProxySetting(proxy)) settings.proxy = *parsed;
}

SettingsForm FormOfSettings(const AppSettings& settings, const std::wstring& programDirectory) {
  SettingsForm form;
  form.address = std::wstring(settings.searchAddress.begin(), settings.searchAddress.end());
  form.pause = std::to_wstring(settings.pauseMilliseconds);
  form.retries = std::to_wstring(settings.retries);
  form.parallel = std::to_wstring(settings.parallelWords);
  form.proxy = ProxyOfSettings(settings);
  const std::wstring beside = programDirectory + L'\\';
  // The file is shown bare only when it lies directly in the program's folder: the folder and a
  // backslash, then a name with no further slash. With D:\app, D:\app\titles.txt shows as
  // titles.txt, which OutputFilePath turns back into the same path. D:\app\out\t.txt stays whole.
  // The comparison keeps letter case.
  const bool besideProgram = settings.outputFile.size() > beside.size() &&
                             settings.outputFile.compare(0, beside.size(), beside) == 0 &&
                             settings.outputFile.find_first_of(L"\\/", beside.size()) == std::wstring::npos;
  form.outputFile = besideProgram ? settings.outputFile.substr(beside.size()) : settings.outputFile;
  form.encoding = settings.outputEncoding;
  form.newOnly = settings.newOnly;
  return form;
}

std::vector<FieldRefusal> CheckForm(const SettingsForm& form, const std::wstring& programDirectory) {
  std::vector<FieldRefusal> refusals;
  if (NormaliseSearchAddress(form.address).empty()) {
    refusals.push_back({SettingsField::kAddress, L"\u987b\u662f http:// \u6216 https:// \u5f00\u5934\u7684\u5730\u5740"});  // 须是 http:// 或 https:// 开头的地址
  }
  for (const NumberRule& rule : kNumberRules) {
    if (!ParseSettingNumber(FieldText(form, rule.field), rule.range)) {
      refusals.push_back({rule.field, L"\u987b\u662f " + FieldRangeText(rule.field)});  // 须是
    }
  }
  if (!ParseProxySetting(Trim(form.proxy))) {
    refusals.push_back({SettingsField::kProxy, L"\u987b\u662f system\u3001direct \u6216 \u4e3b\u673a:\u7aef\u53e3"});  // 须是 system、direct 或 主机:端口
  }
  if (!OutputFilePath(form.outputFile, programDirectory)) {
    refusals.push_back({SettingsField::kOutputFile, L"\u4e0d\u662f\u53ef\u7528\u7684\u6587\u4ef6\u8def\u5f84"});  // 不是可用的文件路径
  }
  return refusals;
}

// Meant for a form CheckForm passed, but a field that fails does not stop it. The address becomes
// empty, numbers take their range's low end, and the output file and proxy keep their current
// values.
AppSettings ApplyForm(const SettingsForm& form, AppSettings current, const std::wstring& programDirectory) {
  current.searchAddress = NormaliseSearchAddress(form.address);
  current.pauseMilliseconds = NumberOf(form, SettingsField::kPause);
  current.retries = NumberOf(form, SettingsField::kRetries);
  current.parallelWords = NumberOf(form, SettingsField::kParallel);
  current.outputFile = OutputFilePath(form.outputFile, programDirectory).value_or(current.outputFile);
  current.outputEncoding = form.encoding;
  current.newOnly = form.newOnly;
  SetProxyOfSettings(current, Trim(form.proxy));
  return current;
}

std::vector<SettingValue> FormValues(const SettingsForm& form) {
  // Address and numbers are written normalised; proxy and file go as typed (trimmed), and the
  // reader parses them again.
  const std::string address = NormaliseSearchAddress(form.address);
  const auto number = [&](SettingsField field) { return std::to_wstring(NumberOf(form, field)); };
  return {
      {L"search", L"address", std::wstring(address.begin(), address.end())},
      {L"search", L"pause", number(SettingsField::kPause)},
      {L"search", L"parallel", number(SettingsField::kParallel)},
      {L"search", L"retries", number(SettingsField::kRetries)},
      {L"search", L"proxy", std::wstring(Trim(form.proxy))},
      {L"output", L"file", std::wstring(Trim(form.outputFile))},
      {L"output", L"encoding", form.encoding == OutputEncoding::kUtf8 ? L"utf-8" : L"gbk"},
      {L"output", L"new_only", form.newOnly ? L"1" : L"0"},
  };
}

}  // namespace tandrel

#include "app/status_texts.h"

#include "base/text_conversion.h"
#include "web/fetch_policy.h"

namespace tandrel {
namespace {

constexpr std::wstring_view kStatusHead = L"运行状态：";

// The status head, the words after it and the GBK parts, in turn.
class StatusText {
 public:
  explicit StatusText(std::wstring_view words) : text_(WideToGbk(kStatusHead)) { Words(words); }
  StatusText& Words(std::wstring_view words) {
    AppendWideToGbk(words, text_);
    return *this;
  }
  StatusText& Gbk(std::string_view gbk) {
    text_ += gbk;
    return *this;
  }
  StatusText& Number(std::size_t n) { return Gbk(std::to_string(n)); }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// "<head><code>)，搜索词【<word>】": a text about one search.
std::string AboutSearch(StatusText&& head, std::string_view code, std::string_view word) {
  return head.Gbk(code).Words(L")，搜索词【").Gbk(word).Words(L"】").Take();
}

}  // namespace

std::string IdleStatusText() { return StatusText(L"").Take(); }
std::string FinishedStatusText() { return StatusText(L"任务完成").Take(); }
std::string StoppedStatusText() { return StatusText(L"任务停止").Take(); }

std::string LineStatusText(std::size_t lineNumber, std::string_view line) {
  return StatusText(L"正在采集第【").Number(lineNumber).Words(L"】个关键词【").Gbk(line).Words(L"】，请稍后......").Take();
}

std::string NoWorkerThreadText(DWORD error) {
  return StatusText(L"无法启动采集线程 (").Number(error).Words(L")").Take();
}

std::string OutputUnreadableText(std::wstring_view path) {
  return StatusText(L"无法读取输出文件，任务未开始 ").Words(path).Take();
}

std::string OutputWriteFailedText(std::wstring_view path) {
  return StatusText(L"无法写入输出文件 ").Words(path).Take();
}

std::string OutputEncodingKeptText(OutputEncoding encoding) {
  return StatusText(L"输出文件已是 ")
      .Words(encoding == OutputEncoding::kUtf8 ? L"UTF-8" : L"GBK")
      .Words(L" 编码，标题按此编码写入")
      .Take();
}

std::string KeywordFileRefusalText(KeywordFileRefusal refusal) {
  switch (refusal) {
    case KeywordFileRefusal::kNone: return {};
    case KeywordFileRefusal::kUnreadable: return StatusText(L"无法读取关键词文件").Take();
    case KeywordFileRefusal::kTooLarge: return StatusText(L"关键词文件超过16MB，未载入").Take();
    case KeywordFileRefusal::kBinary: return StatusText(L"不是文本文件，未载入").Take();
  }
  return {};
}

std::string FailureCode(const RequestOutcome& outcome) {
  switch (outcome.end) {
    case RequestEnd::kResponse: return "HTTP " + std::to_string(outcome.status);
    case RequestEnd::kNetworkError:
    case RequestEnd::kTimedOut: return std::to_string(outcome.errorCode);
    case RequestEnd::kBodyTooLarge: return WideToGbk(L"正文超过8MB");
    case RequestEnd::kNoRequestObject: return WideToGbk(L"无法创建请求对象");
    case RequestEnd::kRedirected: return WideToGbk(L"重定向 ") + UrlHostAndPath(outcome.location);
    case RequestEnd::kCancelled: break;
  }
  return {};
}

std::string SearchFailedText(std::string_view code, std::string_view word) {
  return AboutSearch(StatusText(L"搜索失败 ("), code, word);
}

std::string SearchRetryText(std::string_view code, std::chrono::milliseconds wait, std::string_view word) {
  const auto seconds = static_cast<std::size_t>((wait.count() + 999) / 1000);
  return StatusText(L"搜索失败 (").Gbk(code).Words(L")，").Number(seconds).Words(L" 秒后重试，搜索词【").Gbk(word)
      .Words(L"】")
      .Take();
}

std::string SearchRedirectedText(std::string_view where, std::string_view word) {
  return AboutSearch(StatusText(L"搜索被重定向 ("), where, word);
}

std::string SiteRefusedText(std::string_view where) {
  return StatusText(L"任务中止，网站要求验证 (").Gbk(where).Words(L")").Take();
}

std::string EverySearchFailedText(std::string_view code) {
  return StatusText(L"任务失败，所有搜索均失败 (").Gbk(code).Words(L")").Take();
}

std::string SomeSearchesFailedText(std::size_t failed, std::string_view code) {
  return StatusText(L"任务完成，其中 ").Number(failed).Words(L" 次搜索失败 (").Gbk(code).Words(L")").Take();
}

std::string ContinueRunQuestionText(std::size_t line, std::size_t wordsSearched, std::size_t titles) {
  std::string text = WideToGbk(L"继续上次的采集（第 ");
  text += std::to_string(line);
  AppendWideToGbk(L" 个关键词，已搜 ", text);
  text += std::to_string(wordsSearched);
  AppendWideToGbk(L" 个词，已采集 ", text);
  text += std::to_string(titles);
  AppendWideToGbk(L" 条）", text);
  return text;
}

std::string SavedRunSetAsideText(std::wstring_view why, std::wstring_view setAsideAs) {
  StatusText text(L"上次采集的记录");
  text.Words(why);
  if (setAsideAs.empty()) {
    text.Words(L"，无法移开");
  } else {
    text.Words(L"，已移到 ").Words(setAsideAs);
  }
  return text.Words(L"；再按开始将重新采集").Take();
}

}  // namespace tandrel

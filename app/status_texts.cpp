#include "app/status_texts.h"

#include "app/failure_words.h"
#include "base/text_conversion.h"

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

std::string FailureText(const RequestOutcome& outcome) { return WideToGbk(FailureWords(outcome)); }

std::string SearchFailedText(std::string_view failure, std::string_view word) {
  return StatusText(L"搜索失败（").Gbk(failure).Words(L"），搜索词【").Gbk(word).Words(L"】").Take();
}

std::string SearchRetryText(std::string_view failure, std::chrono::milliseconds wait, std::string_view word) {
  const auto seconds = static_cast<std::size_t>((wait.count() + 999) / 1000);
  return StatusText(L"搜索失败（").Gbk(failure).Words(L"），").Number(seconds).Words(L" 秒后重试，搜索词【").Gbk(word)
      .Words(L"】")
      .Take();
}

std::string SearchRedirectedText(std::string_view where, std::string_view word) {
  return AboutSearch(StatusText(L"搜索被重定向 ("), where, word);
}

std::string SiteRefusedText(std::string_view where) {
  return StatusText(L"任务中止，网站要求验证 (").Gbk(where).Words(L")").Take();
}

std::string EverySearchFailedText(std::string_view failure) {
  return StatusText(L"任务失败，所有搜索均失败（").Gbk(failure).Words(L"）").Take();
}

std::string SomeSearchesFailedText(std::size_t failed, std::string_view failure) {
  return StatusText(L"任务完成，其中 ").Number(failed).Words(L" 次搜索失败（").Gbk(failure).Words(L"）").Take();
}

}  // namespace tandrel

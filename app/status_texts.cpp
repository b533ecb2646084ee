/*
 * Builds each status and question text as a GBK byte string. StatusText begins with the converted
 * status head, then appends fixed words converted from UTF-16 and caller parts already in GBK, and
 * Take hands the result over. The output-report texts share FaultWords and Waiting, so a queue
 * report and the run-ended notice name a cause the same way. The close question and the not-saved
 * text are built without the head.
 */
#include "app/status_texts.h"

#include "app/failure_words.h"
#include "base/text_conversion.h"

namespace tandrel {
namespace {

constexpr std::wstring_view kStatusHead = L"运行状态：";

// The status head, the words after it and the GBK parts, in turn.
class StatusText {
 public:
  // The head is converted first, so every text made through this class begins with it, even with
  // empty words as in IdleStatusText.
  explicit StatusText(std::wstring_view words) : text_(WideToGbk(kStatusHead)) { Words(words); }
  StatusText& Words(std::wstring_view words) {
    AppendWideToGbk(words, text_);
    return *this;
  }
  // Nothing is converted or checked here, so the caller must pass GBK bytes.
  StatusText& Gbk(std::string_view gbk) {
    text_ += gbk;
    return *this;
  }
  StatusText& Number(std::size_t n) { return Gbk(std::to_string(n)); }
  // Moves the buffer out, so Take is called last, once per builder.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// "<head><code>)，搜索词【<word>】": a text about one search.
std::string AboutSearch(StatusText&& head, std::string_view code, std::string_view word) {
  // The head already holds the opening parenthesis that the one written here closes.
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

namespace {

// kNone, kOther and kNoFile fall through to the general words after the switch, and so does any
// value outside the enum.
std::wstring_view FaultWords(OutputFault fault) {
  switch (fault) {
    case OutputFault::kInUse: return L"输出文件被占用";
    case OutputFault::kDiskFull: return L"磁盘已满";
    case OutputFault::kAccessDenied: return L"输出文件拒绝写入";
    case OutputFault::kPathGone: return L"找不到输出文件所在的位置";
    case OutputFault::kNone:
    case OutputFault::kOther:
    case OutputFault::kNoFile: break;
  }
  return L"无法写入输出文件";
}

// The queue report and the run-ended text differ only in the head passed in: empty words for the
// first, the run-ended words for the second.
std::string Waiting(StatusText&& head, const OutputReport& report) {
  return head.Words(FaultWords(report.fault)).Words(L"，").Number(report.waiting).Words(L" 条标题等待写入 ")
      .Words(report.path)
      .Take();
}

}  // namespace

std::string OutputReportText(const OutputReport& report) {
  // Waiting lines come first, so a report with both counts shows only the waiting one. With both
  // counts zero the result is an empty string.
  if (report.waiting > 0) return Waiting(StatusText(L""), report);
  if (report.caughtUp == 0) return {};
  return StatusText(L"等待的 ").Number(report.caughtUp).Words(L" 条标题已写入 ").Words(report.path).Take();
}

std::string RunEndedWaitingText(const OutputReport& report) { return Waiting(StatusText(L"采集结束，但"), report); }

// There is no status head: the count leads, and the parts are joined with CR LF for the close
// question's box.
std::string WaitingTitlesQuestionText(const OutputReport& report) {
  std::string text = std::to_string(report.waiting);
  AppendWideToGbk(L" 条标题还没有写入输出文件（", text);
  AppendWideToGbk(FaultWords(report.fault), text);
  AppendWideToGbk(L"）：\r\n", text);
  AppendWideToGbk(report.path, text);
  AppendWideToGbk(L"\r\n\r\n是：窗口保持打开，继续尝试写入\r\n否：把这些标题另存到其他文件，然后关闭", text);
  return text;
}

std::string WaitingTitlesNotSavedText(std::wstring_view path, std::size_t left) {
  std::string text = WideToGbk(L"无法写入 ");
  AppendWideToGbk(path, text);
  AppendWideToGbk(L"，", text);
  text += std::to_string(left);
  AppendWideToGbk(L" 条标题仍在等待，窗口保持打开", text);
  return text;
}

// Any encoding other than kUtf8 is named GBK.
std::string OutputEncodingKeptText(OutputEncoding encoding) {
  return StatusText(L"输出文件已是 ")
      .Words(encoding == OutputEncoding::kUtf8 ? L"UTF-8" : L"GBK")
      .Words(L" 编码，标题按此编码写入")
      .Take();
}

// A value outside the four cases also gives an empty string.
std::string KeywordFileRefusalText(KeywordFileRefusal refusal) {
  switch (refusal) {
    case KeywordFileRefusal::kNone: return {};
    case KeywordFileRefusal::kUnreadable: return StatusText(L"无法读取关键词文件").Take();
    case KeywordFileRefusal::kTooLarge: return StatusText(L"关键词文件超过16MB，未载入").Take();
    case KeywordFileRefusal::kBinary: return StatusText(L"不是文本文件，未载入").Take();
  }
  return {};
}

// There is no status head; the result is GBK, as the search texts below expect for the failure
// part they append unconverted.
std::string FailureText(const RequestOutcome& outcome) { return WideToGbk(FailureWords(outcome)); }

std::string SearchFailedText(std::string_view failure, std::string_view word) {
  return StatusText(L"搜索失败（").Gbk(failure).Words(L"），搜索词【").Gbk(word).Words(L"】").Take();
}

std::string SearchRetryText(std::string_view failure, std::chrono::milliseconds wait, std::string_view word) {
  // Rounds the wait up to whole seconds, so a short wait never shows as 0. For example, 1500 ms
  // gives (1500+999)/1000 = 2, 1000 ms gives 1 and 1 ms gives 1; only a zero wait gives 0.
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

// A question without a status head. The numbers go in as ASCII digits, which read the same in GBK.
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

// An empty setAsideAs chooses the could-not-move words. Either way the text ends with the words
// about starting again.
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

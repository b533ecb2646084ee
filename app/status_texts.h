// Every text the status line shows, built here. The words are written once,
// as UTF-16 literals; each text comes out in GBK, as the status line takes it,
// with the parts a caller passes in GBK (a keyword line, a search word) kept
// byte for byte.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/keyword_file.h"
#include "app/output_file.h"
#include "app/output_queue.h"
#include "web/web_request.h"

namespace tandrel {

// "运行状态：", the line before any run.
[[nodiscard]] std::string IdleStatusText();
// "运行状态：任务完成"
[[nodiscard]] std::string FinishedStatusText();
// "运行状态：任务停止"
[[nodiscard]] std::string StoppedStatusText();
// "运行状态：正在采集第【<n>】个关键词【<line>】，请稍后......"
[[nodiscard]] std::string LineStatusText(std::size_t lineNumber, std::string_view line);
// "运行状态：无法启动采集线程 (<Windows error code>)"
[[nodiscard]] std::string NoWorkerThreadText(DWORD error);
// "运行状态：无法读取输出文件，任务未开始 <path>"
[[nodiscard]] std::string OutputUnreadableText(std::wstring_view path);
// "运行状态：无法写入输出文件 <path>"
[[nodiscard]] std::string OutputWriteFailedText(std::wstring_view path);
// "运行状态：<why>，<n> 条标题等待写入 <path>": lines the file refused wait
// ("输出文件被占用", "磁盘已满", "输出文件拒绝写入", "找不到输出文件所在的位置" or
// "无法写入输出文件"); "运行状态：等待的 <n> 条标题已写入 <path>" once they are
// in; empty for a report of neither.
[[nodiscard]] std::string OutputReportText(const OutputReport& report);
// "运行状态：采集结束，但<why>，<n> 条标题等待写入 <path>": the crawl is over and
// lines still wait.
[[nodiscard]] std::string RunEndedWaitingText(const OutputReport& report);
// The close question: "<n> 条标题还没有写入输出文件（<why>）：\r\n<path>\r\n\r\n
// 是：窗口保持打开，继续尝试写入\r\n否：把这些标题另存到其他文件，然后关闭"
[[nodiscard]] std::string WaitingTitlesQuestionText(const OutputReport& report);
// "无法写入 <path>，<n> 条标题仍在等待，窗口保持打开"
[[nodiscard]] std::string WaitingTitlesNotSavedText(std::wstring_view path, std::size_t left);
// "运行状态：输出文件已是 <UTF-8|GBK> 编码，标题按此编码写入"
[[nodiscard]] std::string OutputEncodingKeptText(OutputEncoding encoding);
// "运行状态：无法读取关键词文件" and the other refusals of a dropped file; empty for none.
[[nodiscard]] std::string KeywordFileRefusalText(KeywordFileRefusal refusal);
// Why a search failed, as the status texts show it: FailureWords in GBK
// ("无法连接服务器 12029").
[[nodiscard]] std::string FailureText(const RequestOutcome& outcome);
// "运行状态：搜索失败（<failure>），搜索词【<word>】"
[[nodiscard]] std::string SearchFailedText(std::string_view failure, std::string_view word);
// "运行状态：搜索失败（<failure>），<n> 秒后重试，搜索词【<word>】"
[[nodiscard]] std::string SearchRetryText(std::string_view failure, std::chrono::milliseconds wait,
                                          std::string_view word);
// "运行状态：搜索被重定向 (<host and path>)，搜索词【<word>】"
[[nodiscard]] std::string SearchRedirectedText(std::string_view where, std::string_view word);
// "运行状态：任务中止，网站要求验证 (<host and path>)"
[[nodiscard]] std::string SiteRefusedText(std::string_view where);
// "运行状态：任务失败，所有搜索均失败（<failure>）": a run none of whose searches worked.
[[nodiscard]] std::string EverySearchFailedText(std::string_view failure);
// "运行状态：任务完成，其中 <n> 次搜索失败（<failure>）": a run some of whose searches
// failed; the failure is the last one, so it is not lost with its status line.
[[nodiscard]] std::string SomeSearchesFailedText(std::size_t failed, std::string_view failure);

// "继续上次的采集（第 <k> 个关键词，已搜 <n> 个词，已采集 <m> 条）": the question
// on Start when a stopped run of the same keywords and address can go on.
[[nodiscard]] std::string ContinueRunQuestionText(std::size_t line, std::size_t wordsSearched, std::size_t titles);
// "运行状态：上次采集的记录<why>，已移到 <path>；再按开始将重新采集": a saved run of no use
// was set aside (or, with no path, could not be moved: "无法移开").
[[nodiscard]] std::string SavedRunSetAsideText(std::wstring_view why, std::wstring_view setAsideAs);

}  // namespace tandrel

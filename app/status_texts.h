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
// "运行状态：输出文件已是 <UTF-8|GBK> 编码，标题按此编码写入"
[[nodiscard]] std::string OutputEncodingKeptText(OutputEncoding encoding);
// "运行状态：无法读取关键词文件" and the other refusals of a dropped file; empty for none.
[[nodiscard]] std::string KeywordFileRefusalText(KeywordFileRefusal refusal);
// Why a search failed, as the status texts show it: the Windows error code of a
// network error or timeout ("12029"), "HTTP 404", or a word for the rest.
[[nodiscard]] std::string FailureCode(const RequestOutcome& outcome);
// "运行状态：搜索失败 (<code>)，搜索词【<word>】"
[[nodiscard]] std::string SearchFailedText(std::string_view code, std::string_view word);
// "运行状态：搜索失败 (<code>)，<n> 秒后重试，搜索词【<word>】"
[[nodiscard]] std::string SearchRetryText(std::string_view code, std::chrono::milliseconds wait, std::string_view word);
// "运行状态：搜索被重定向 (<host and path>)，搜索词【<word>】"
[[nodiscard]] std::string SearchRedirectedText(std::string_view where, std::string_view word);
// "运行状态：任务中止，网站要求验证 (<host and path>)"
[[nodiscard]] std::string SiteRefusedText(std::string_view where);
// "运行状态：任务失败，所有搜索均失败 (<code>)": a run none of whose searches worked.
[[nodiscard]] std::string EverySearchFailedText(std::string_view code);
// "运行状态：任务完成，其中 <n> 次搜索失败 (<code>)": a run some of whose searches
// failed; the code is the last failure's, so it is not lost with its status line.
[[nodiscard]] std::string SomeSearchesFailedText(std::size_t failed, std::string_view code);

// "继续上次的采集（第 <k> 个关键词，已搜 <n> 个词，已采集 <m> 条）": the question
// on Start when a stopped run of the same keywords and address can go on.
[[nodiscard]] std::string ContinueRunQuestionText(std::size_t line, std::size_t wordsSearched, std::size_t titles);
// "运行状态：上次采集的记录<why>，已移到 <path>；再按开始将重新采集": a saved run of no use
// was set aside (or, with no path, could not be moved: "无法移开").
[[nodiscard]] std::string SavedRunSetAsideText(std::wstring_view why, std::wstring_view setAsideAs);

}  // namespace tandrel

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

}  // namespace tandrel

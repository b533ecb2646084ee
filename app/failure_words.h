// Why a page request failed, in the short words a user reads, with the code
// kept after them for whoever is asked for help: "无法连接服务器 12029",
// "页面不存在 HTTP 404", "Windows 错误 12345". The one table from codes to
// words; the status line and the command line both show it.
#pragma once

#include <string>

#include "web/web_request.h"

namespace tandrel {

// UTF-16, as the words are written; empty for a cancelled request.
[[nodiscard]] std::wstring FailureWords(const RequestOutcome& outcome);

}  // namespace tandrel

// The output file every listed title is appended to, one GBK line each.
#pragma once

#include <string>
#include <string_view>

namespace tandrel {

// The path of the output file; shared by every run. Kept in UTF-16 all the way
// to the file system, so any path the system can name works.
[[nodiscard]] std::wstring OutputFilePath();
void SetOutputFilePath(std::wstring_view path);

// Appends the title and CR LF in one write, preceded by CR LF when the file's
// last byte is not LF (so it never joins a line already there). Appends from
// any thread or process are serialised by a lock on the file, so each title
// is one whole line. False when the file cannot be written.
bool AppendTitleLine(std::wstring_view path, std::string_view title);

}  // namespace tandrel

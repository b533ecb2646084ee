// The output file every listed title is appended to, one line each, in GBK
// or (opted in) UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tandrel {

// How titles are written. A UTF-8 file starts with a byte-order mark; an
// existing file keeps its own encoding whatever the setting.
enum class OutputEncoding { kGbk, kUtf8 };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Appends the title and CR LF in one write, preceded by CR LF when the file's
// last byte is not LF (so it never joins a line already there). Appends from
// any thread or process are serialised by a lock on the file, so each title
// is one whole line. False when the file cannot be written.
bool AppendTitleLine(std::wstring_view path, std::string_view title);
// The same in the given encoding (the title's bytes are already in it): an
// empty UTF-8 file gets the byte-order mark first.
bool AppendTitleLine(std::wstring_view path, std::string_view title, OutputEncoding encoding);

}  // namespace tandrel

// The output file every listed title is appended to, one line each, in GBK
// or (opted in) UTF-8. A line is written whole or not at all.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/text_encoding.h"

namespace tandrel {

// How titles are written: GBK or UTF-8, never UTF-16. A UTF-8 file starts
// with a byte-order mark; an existing file keeps its own encoding whatever
// the setting (OutputFileEncoding).
using OutputEncoding = TextEncoding;

// Why the file refused a line. Every kind but kNoFile passes with time (the
// other program lets go, space is freed, the share comes back).
enum class OutputFault {
  kNone,
  kInUse,         // held by another program without sharing, or locked
  kDiskFull,
  kAccessDenied,  // read-only, or no right to write
  kPathGone,      // the folder, drive or network share is not there
  kOther,
  kNoFile,        // no output file named
};

// The fault a Windows error code stands for (kOther for codes of no known kind).
[[nodiscard]] OutputFault OutputFaultOf(DWORD error) noexcept;

// What one write reached: all of the bytes, some or none, and the Windows
// error code when it stopped short (0 for a short write without one).
struct OutputWrite {
  std::size_t written = 0;
  DWORD error = 0;
};

// The output file opened for one append, under the lock every appender takes.
class OutputAppend {
 public:
  virtual ~OutputAppend() = default;
  // The file's size when it was opened; nullopt when unknown.
  [[nodiscard]] virtual std::optional<std::uint64_t> Size() = 0;
  // True when the file's last byte is LF (or the file is empty).
  [[nodiscard]] virtual bool EndsWithLineEnd() = 0;
  // True when the file holds the UTF-8 byte-order mark and nothing else.
  [[nodiscard]] virtual bool IsOnlyMark() = 0;
  virtual OutputWrite Write(std::string_view bytes) = 0;
  // Cuts the file back to `size` bytes; false when it cannot.
  virtual bool CutBack(std::uint64_t size) = 0;
};

// Where appends go: the real file system, or a test's file that fails on purpose.
class OutputWriter {
 public:
  virtual ~OutputWriter() = default;
  // The file opened and locked for one append; null and the Windows error code when it cannot be.
  virtual std::unique_ptr<OutputAppend> Open(std::wstring_view path, DWORD& error) = 0;
};

// Appends through Win32 files. Appends from any thread or process are
// serialised by a lock on the file, so each title is one whole line.
[[nodiscard]] OutputWriter& FileOutputWriter();

// Appends the title and CR LF in one write, preceded by CR LF when the file's
// last byte is not LF (so it never joins a line already there); an empty
// UTF-8 file gets the byte-order mark first. The title's bytes are already in
// the encoding. After a short or failed write the file is cut back to where
// the line began, so it never holds part of a line. kNone when the line is in.
OutputFault AppendTitleLine(OutputWriter& writer, std::wstring_view path, std::string_view title,
                            OutputEncoding encoding);

// The same through the real file system: false when the file cannot be written.
bool AppendTitleLine(std::wstring_view path, std::string_view title, OutputEncoding encoding);

}  // namespace tandrel

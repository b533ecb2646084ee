#include "app/output_file.h"

#include <windows.h>

#include "base/kernel_handle.h"

namespace tandrel {

namespace {

// An exclusive lock on one byte far past any real end of file, held for one
// append. Every appender locks the same byte, in this process or another; the
// file's contents stay open to readers and other writers.
class AppendLock {
 public:
  explicit AppendLock(HANDLE file) noexcept : file_(file) {
    locked_ = LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, Region()) != FALSE;
  }
  ~AppendLock() {
    if (locked_) UnlockFileEx(file_, 0, 1, 0, Region());
  }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;
  [[nodiscard]] bool Locked() const noexcept { return locked_; }

 private:
  OVERLAPPED* Region() noexcept {
    region_ = OVERLAPPED{};
    region_.Offset = 0xFFFFFFFE;
    region_.OffsetHigh = 0x7FFFFFFF;
    return &region_;
  }
  HANDLE file_;
  OVERLAPPED region_{};
  bool locked_ = false;
};

// True when the file is the UTF-8 byte-order mark and nothing else.
bool IsOnlyMark(HANDLE file, const LARGE_INTEGER& size) {
  if (size.QuadPart != static_cast<LONGLONG>(kUtf8ByteOrderMark.size())) return false;
  char head[3] = {};
  OVERLAPPED at{};
  DWORD read = 0;
  return ReadFile(file, head, sizeof head, &read, &at) && read == sizeof head &&
         std::string_view(head, sizeof head) == kUtf8ByteOrderMark;
}

// True when the file is empty or its last byte is LF.
bool EndsWithLineEnd(HANDLE file, const LARGE_INTEGER& size) {
  if (size.QuadPart == 0) return true;
  OVERLAPPED at{};
  const auto last = static_cast<ULONGLONG>(size.QuadPart - 1);
  at.Offset = static_cast<DWORD>(last & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(last >> 32);
  char byte = 0;
  DWORD read = 0;
  return !ReadFile(file, &byte, 1, &read, &at) || read != 1 || byte == '\n';
}

}  // namespace

bool AppendTitleLine(std::wstring_view path, std::string_view title) {
  return AppendTitleLine(path, title, OutputEncoding::kGbk);
}

bool AppendTitleLine(std::wstring_view path, std::string_view title, OutputEncoding encoding) {
  if (path.empty()) return false;
  const std::wstring name(path);
  // Append-only writing: another writer between our look at the end and our
  // write cannot be overwritten. Reading is for the last byte only.
  KernelHandle file(CreateFileW(name.c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const AppendLock lock(file.get());
  if (!lock.Locked()) return false;
  LARGE_INTEGER size{};
  const bool sized = GetFileSizeEx(file.get(), &size) != FALSE;
  const bool utf8 = encoding == OutputEncoding::kUtf8 && sized;
  std::string line;
  line.reserve(title.size() + 7);
  if (utf8 && size.QuadPart == 0) line += kUtf8ByteOrderMark;
  // A file that is only the mark has no line to end.
  const bool onlyMark = utf8 && IsOnlyMark(file.get(), size);
  if (sized && !onlyMark && !EndsWithLineEnd(file.get(), size)) line += "\r\n";
  line += title;
  line += "\r\n";
  DWORD written = 0;
  const BOOL ok = WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  return ok && written == line.size();
}

}  // namespace tandrel

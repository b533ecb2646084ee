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

class FileAppend final : public OutputAppend {
 public:
  FileAppend(std::wstring name, KernelHandle file) : name_(std::move(name)), file_(std::move(file)), lock_(file_.get()) {}

  [[nodiscard]] bool Locked() const noexcept { return lock_.Locked(); }

  std::optional<std::uint64_t> Size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.get(), &size)) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  bool EndsWithLineEnd() override {
    const std::optional<std::uint64_t> size = Size();
    if (!size || *size == 0) return true;
    OVERLAPPED at{};
    const std::uint64_t last = *size - 1;
    at.Offset = static_cast<DWORD>(last & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(last >> 32);
    char byte = 0;
    DWORD read = 0;
    return !ReadFile(file_.get(), &byte, 1, &read, &at) || read != 1 || byte == '\n';
  }

  bool IsOnlyMark() override {
    const std::optional<std::uint64_t> size = Size();
    if (!size || *size != kUtf8ByteOrderMark.size()) return false;
    char head[3] = {};
    OVERLAPPED at{};
    DWORD read = 0;
    return ReadFile(file_.get(), head, sizeof head, &read, &at) && read == sizeof head &&
           std::string_view(head, sizeof head) == kUtf8ByteOrderMark;
  }

  OutputWrite Write(std::string_view bytes) override {
    DWORD written = 0;
    const BOOL ok = WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return {written, ok ? DWORD{0} : GetLastError()};
  }

  bool CutBack(std::uint64_t size) override {
    // The append handle cannot shorten the file; a second one may, while the
    // append lock still keeps every other appender out.
    KernelHandle writable(CreateFileW(name_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!writable) return false;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(writable.get(), FileEndOfFileInfo, &end, sizeof end) != FALSE;
  }

 private:
  std::wstring name_;
  KernelHandle file_;
  AppendLock lock_;
};

class FileWriter final : public OutputWriter {
 public:
  std::unique_ptr<OutputAppend> Open(std::wstring_view path, DWORD& error) override {
    std::wstring name(path);
    // Append-only writing: another writer between our look at the end and our
    // write cannot be overwritten. Reading is for the last byte only.
    KernelHandle file(CreateFileW(name.c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      error = GetLastError();
      return nullptr;
    }
    auto append = std::make_unique<FileAppend>(std::move(name), std::move(file));
    if (!append->Locked()) {
      error = GetLastError();
      return nullptr;
    }
    return append;
  }
};

}  // namespace

OutputFault OutputFaultOf(DWORD error) noexcept {
  switch (error) {
    case ERROR_SUCCESS: return OutputFault::kNone;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return OutputFault::kInUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return OutputFault::kDiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return OutputFault::kAccessDenied;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_REM_NOT_LIST:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED:
    case ERROR_BAD_NET_NAME:
    case ERROR_NETWORK_UNREACHABLE: return OutputFault::kPathGone;
    default: return OutputFault::kOther;
  }
}

OutputWriter& FileOutputWriter() {
  static FileWriter writer;  // stateless
  return writer;
}

OutputFault AppendTitleLine(OutputWriter& writer, std::wstring_view path, std::string_view title,
                            OutputEncoding encoding) {
  if (path.empty()) return OutputFault::kNoFile;
  DWORD error = 0;
  const std::unique_ptr<OutputAppend> file = writer.Open(path, error);
  if (!file) return error == 0 ? OutputFault::kOther : OutputFaultOf(error);
  const std::optional<std::uint64_t> size = file->Size();
  const bool utf8 = encoding == OutputEncoding::kUtf8 && size;
  std::string line;
  line.reserve(title.size() + 7);
  if (utf8 && *size == 0) line += kUtf8ByteOrderMark;
  // A file that is only the mark has no line to end.
  const bool onlyMark = utf8 && file->IsOnlyMark();
  if (size && !onlyMark && !file->EndsWithLineEnd()) line += "\r\n";
  line += title;
  line += "\r\n";
  const OutputWrite write = file->Write(line);
  if (write.written == line.size()) return OutputFault::kNone;
  // Whole or nothing: what part of the line got in goes again.
  if (write.written > 0 && size) file->CutBack(*size);
  // A short write without an error is a full device as far as anyone can tell.
  return write.error == 0 ? OutputFault::kDiskFull : OutputFaultOf(write.error);
}

bool AppendTitleLine(std::wstring_view path, std::string_view title, OutputEncoding encoding) {
  return AppendTitleLine(FileOutputWriter(), path, title, encoding) == OutputFault::kNone;
}

}  // namespace tandrel

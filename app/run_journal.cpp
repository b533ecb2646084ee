#include "app/run_journal.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <array>


namespace tandrel {

namespace {

constexpr std::string_view kMagic = "TANDRELJ";
constexpr std::size_t kHeaderBytes = 12;     // the magic and the version
constexpr std::size_t kRecordHeadBytes = 8;  // a record's length and checksum
// Records are compacted once they outgrow twice the snapshot, so that a
// compaction writes at most half as many bytes as were appended since the
// last; and never before this.
constexpr std::uint64_t kCompactFloorBytes = 256 * 1024;

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t Crc32(std::string_view bytes) noexcept {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = kCrcTable[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void PutU32(std::string& out, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>(static_cast<std::uint8_t>(value >> (8 * k)));
}

std::uint32_t GetU32(std::string_view in, std::size_t at) noexcept {
  std::uint32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(k)])) << (8 * k);
  }
  return value;
}

// A record as it lies in the file: length, checksum, payload.
void AppendFramed(std::string& out, std::string_view payload) {
  PutU32(out, static_cast<std::uint32_t>(payload.size()));
  PutU32(out, Crc32(payload));
  out += payload;
}

std::string Header() {
  std::string header(kMagic);
  PutU32(header, kRunJournalVersion);
  return header;
}

// What the next record at `at` is.
enum class Framed { kWhole, kCutShort, kDamaged };
Framed NextRecord(std::string_view bytes, std::size_t at, std::string_view& payload) {
  if (bytes.size() - at < kRecordHeadBytes) return Framed::kCutShort;
  const std::uint32_t size = GetU32(bytes, at);
  if (bytes.size() - at - kRecordHeadBytes < size) return Framed::kCutShort;
  payload = bytes.substr(at + kRecordHeadBytes, size);
  return Crc32(payload) == GetU32(bytes, at + 4) ? Framed::kWhole : Framed::kDamaged;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!WriteFile(file, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

std::optional<std::string> ReadWhole(HANDLE file, std::uint64_t limit) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || static_cast<std::uint64_t>(size.QuadPart) > limit) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t at = 0;
  while (at < bytes.size()) {
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 24));
    if (!ReadFile(file, bytes.data() + at, chunk, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    at += got;
  }
  bytes.resize(at);
  return bytes;
}

bool SetFileEnd(HANDLE file, std::uint64_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Moves a faulty journal out of the way under a name of its own.
std::wstring SetAside(const std::wstring& file) {
  for (int n = 1; n < 1000; ++n) {
    std::wstring aside = file + L".bad" + std::to_wstring(n);
    if (MoveFileExW(file.c_str(), aside.c_str(), 0)) return aside;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  // Left where it is (held open elsewhere): a new run's journal replaces it once it can.
  return {};
}

std::wstring EnvironmentFolder(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

// The system's local application data folder.
std::wstring KnownLocalAppData() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path))) folder = path;
  CoTaskMemFree(path);  // frees what the call allocated, also on failure
  return folder;
}

}  // namespace

std::wstring RunStateFolder() {
  std::wstring folder = EnvironmentFolder(L"LOCALAPPDATA");
  if (folder.empty()) folder = KnownLocalAppData();
  if (folder.empty()) return {};
  for (const wchar_t* part : {L"\\Tandrel", L"\\runs"}) {
    folder += part;
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return folder;
}

std::wstring FullOutputPath(std::wstring_view outputPath) {
  const std::wstring path(outputPath);
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

std::wstring RunStateFile(std::wstring_view folder, std::wstring_view outputPath) {
  std::wstring key = FullOutputPath(outputPath);
  if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  std::uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a over the UTF-16 units
  for (const wchar_t unit : key) {
    hash = (hash ^ static_cast<std::uint16_t>(unit)) * 0x100000001B3ull;
  }
  wchar_t name[32];
  swprintf(name, 32, L"%016llx.journal", static_cast<unsigned long long>(hash));
  std::wstring file(folder);
  if (!file.empty() && file.back() != L'\\') file += L'\\';
  return file + name;
}

SavedRun ReadJournalBytes(std::string_view bytes) {
  SavedRun saved;
  if (bytes.size() < kHeaderBytes) {
    saved.fault = kMagic.substr(0, std::min(bytes.size(), kMagic.size())) == bytes.substr(0, kMagic.size())
                      ? StateFileFault::kCutShort
                      : StateFileFault::kGarbage;
    return saved;
  }
  if (bytes.substr(0, kMagic.size()) != kMagic) {
    saved.fault = StateFileFault::kGarbage;
    return saved;
  }
  if (GetU32(bytes, kMagic.size()) != kRunJournalVersion) {
    saved.fault = StateFileFault::kOtherVersion;
    return saved;
  }
  std::size_t at = kHeaderBytes;
  std::string_view payload;
  switch (NextRecord(bytes, at, payload)) {
    case Framed::kCutShort:
      saved.fault = StateFileFault::kCutShort;
      return saved;
    case Framed::kDamaged:
      saved.fault = StateFileFault::kGarbage;
      return saved;
    case Framed::kWhole:
      break;
  }
  std::optional<RunState> state = ReadSnapshot(payload);
  if (!state) {
    saved.fault = StateFileFault::kGarbage;
    return saved;
  }
  // The records after it up to the first that is cut short or damaged: that
  // one was being written when the run ended.
  for (at += kRecordHeadBytes + payload.size(); NextRecord(bytes, at, payload) == Framed::kWhole;
       at += kRecordHeadBytes + payload.size()) {
    if (!ApplyRecord(payload, *state)) break;
  }
  saved.state = std::move(state);
  return saved;
}

SavedRun LoadSavedRun(const std::wstring& file) {
  std::optional<std::string> bytes;
  {
    // Shared with a run that still appends to it.
    KernelHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    } else {
      // A journal is compacted long before this; anything larger is no journal of ours.
      bytes = ReadWhole(handle.get(), std::uint64_t{1} << 31);
    }
  }
  SavedRun saved = bytes ? ReadJournalBytes(*bytes) : SavedRun{std::nullopt, StateFileFault::kUnreadable, {}};
  if (saved.fault) saved.setAsideAs = SetAside(file);
  return saved;
}

bool RunJournal::Begin(std::wstring file, RunState state) {
  file_.reset();
  path_ = std::move(file);
  state_ = std::move(state);
  if (path_.empty()) return false;
  if (!Rewrite()) Abandon();
  return Active();
}

bool RunJournal::Rewrite() {
  file_.reset();
  const std::wstring fresh = path_ + L".new";
  std::string bytes = Header();
  const std::string snapshot = SnapshotRecord(state_);
  AppendFramed(bytes, snapshot);
  {
    KernelHandle out(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
    // On disk before it replaces the old journal, which stays whole until then.
    if (!out || !WriteAll(out.get(), bytes) || !FlushFileBuffers(out.get())) {
      out.reset();
      DeleteFileW(fresh.c_str());
      return false;
    }
  }
  if (!MoveFileExW(fresh.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(fresh.c_str());
    return false;
  }
  file_.reset(CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  snapshotBytes_ = bytes.size();
  recordBytes_ = 0;
  return Active();
}

void RunJournal::Abandon() {
  // A journal that stopped keeping up would lead a later run astray.
  file_.reset();
  if (!path_.empty()) DeleteFileW(path_.c_str());
}

void RunJournal::Append(std::string_view payload) {
  if (!Active()) return;
  if (recordBytes_ > std::max(kCompactFloorBytes, 2 * snapshotBytes_)) {
    if (!Rewrite()) Abandon();
    return;  // the new snapshot holds this record already
  }
  std::string& framed = record_;
  framed.clear();
  AppendFramed(framed, payload);
  if (!WriteAll(file_.get(), framed)) {
    // A half-written record would hide every record after it: start afresh.
    if (!Rewrite()) Abandon();
    return;
  }
  recordBytes_ += framed.size();
}

void RunJournal::Line(std::size_t line) {
  const std::string payload = LineRecord(line);
  if (ApplyRecord(payload, state_)) Append(payload);
}

void RunJournal::Page(std::size_t position, int page, const RunCounters& counters, std::span<const PageWord> words) {
  std::string payload;
  AppendPageRecord(payload, position, page, counters, words);
  if (ApplyRecord(payload, state_)) Append(payload);
}

void RunJournal::Written(std::uint64_t written, std::uint64_t fileSize) {
  const std::string payload = WrittenRecord(written, fileSize);
  if (ApplyRecord(payload, state_)) Append(payload);
}

void RunJournal::Finish() {
  Abandon();
  path_.clear();
}

std::size_t SettlePendingTitles(const std::wstring& path, std::uint64_t fileSize, std::span<const ListedTitle> pending,
                                OutputEncoding encoding) {
  if (pending.empty()) return 0;
  KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 0;
  // What one append writes at most before a title: a line end, or the mark.
  std::uint64_t most = 8;
  for (const ListedTitle& listed : pending) most += listed.title.size() + 2;
  const std::uint64_t from = fileSize > 0 ? fileSize - 1 : 0;  // with the byte before, to see a line end
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || static_cast<std::uint64_t>(size.QuadPart) < fileSize) return 0;
  LARGE_INTEGER start{};
  start.QuadPart = static_cast<LONGLONG>(from);
  if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return 0;
  std::string tail(static_cast<std::size_t>(std::min<std::uint64_t>(size.QuadPart - from, most + 1)), '\0');
  DWORD got = 0;
  if (!ReadFile(file.get(), tail.data(), static_cast<DWORD>(tail.size()), &got, nullptr)) return 0;
  tail.resize(got);
  std::string_view rest(tail);
  bool lineEnded = true;
  if (fileSize > 0) {
    if (rest.empty()) return 0;
    lineEnded = rest.front() == '\n';
    rest.remove_prefix(1);
  }
  // What an append puts before the first title: the mark in an empty UTF-8
  // file, a line end after a line left open.
  if (fileSize == 0 && encoding == OutputEncoding::kUtf8 && rest.starts_with(kUtf8ByteOrderMark)) {
    rest.remove_prefix(kUtf8ByteOrderMark.size());
  } else if (!lineEnded && rest.starts_with("\r\n")) {
    rest.remove_prefix(2);
  }
  std::size_t whole = 0;
  for (; whole < pending.size(); ++whole) {
    const std::string_view title = pending[whole].title;
    if (!rest.starts_with(title) || rest.substr(title.size(), 2) != "\r\n") break;
    rest.remove_prefix(title.size() + 2);
  }
  // A torn line: the start of the next title (or of its line end) and
  // nothing more, up to the file's end. With no whole line before it, what
  // its append put first goes too.
  const bool toEnd = from + tail.size() == static_cast<std::uint64_t>(size.QuadPart);
  if (whole < pending.size() && !rest.empty() && toEnd) {
    const std::string next = pending[whole].title + "\r\n";
    if (rest.size() < next.size() && std::string_view(next).starts_with(rest)) {
      SetFileEnd(file.get(), whole == 0 ? fileSize : static_cast<std::uint64_t>(size.QuadPart) - rest.size());
    }
  }
  return whole;
}

std::optional<std::uint64_t> OutputFileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace tandrel

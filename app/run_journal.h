// A run's state on disk, so that a stopped, killed or crashed run can go on
// where it stopped. It is an append-only journal: a snapshot of the state,
// then a small record for each answered page and each title that reached the
// output file. Every record carries its length and checksum, so a record cut
// short by a crash is simply the journal's end. When the records outgrow
// twice the snapshot the journal is compacted into a new snapshot, so a
// page's cost stays flat however large the state grows.
//
// It lives in a per-user folder (%LOCALAPPDATA%\Tandrel\runs), one file per
// output file, named after the output file's full path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/run_state.h"
#include "base/kernel_handle.h"

namespace tandrel {

// The journal format's version; a file of another one is set aside.
inline constexpr std::uint32_t kRunJournalVersion = 1;

// The per-user folder of saved runs, made when missing: %LOCALAPPDATA% (as
// the environment names it, else as the system does) and Tandrel\runs.
// Empty when there is none.
[[nodiscard]] std::wstring RunStateFolder();
// The output file's full path, as the state is keyed and recorded by.
[[nodiscard]] std::wstring FullOutputPath(std::wstring_view outputPath);
// The journal of the output file's run in `folder`; the name hashes the
// full path (letter case aside, as the file system compares it).
[[nodiscard]] std::wstring RunStateFile(std::wstring_view folder, std::wstring_view outputPath);

// Why a saved state could not be used.
enum class StateFileFault {
  kUnreadable,    // the file is there but could not be read
  kCutShort,      // it ends before its first whole state
  kOtherVersion,  // written by another version of the format
  kGarbage,       // not a journal at all, or its first state is damaged
};

struct SavedRun {
  std::optional<RunState> state;        // none: no usable saved run
  std::optional<StateFileFault> fault;  // when the file was there but of no use
  std::wstring setAsideAs;              // where a faulty file was moved; empty when it could not be
};

// Reads the saved run; a faulty file is moved aside (renamed with ".bad" and
// a number), so it neither stands in the way nor is lost.
[[nodiscard]] SavedRun LoadSavedRun(const std::wstring& file);
// The saved state as a value from the journal's bytes (no file involved).
[[nodiscard]] SavedRun ReadJournalBytes(std::string_view bytes);

// Keeps a run's journal. Only the run's thread calls it.
class RunJournal {
 public:
  RunJournal() = default;
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  // Starts the journal at `file` with `state`, replacing any journal there.
  // False when it cannot be written: the run then goes on without one.
  bool Begin(std::wstring file, RunState state);
  [[nodiscard]] bool Active() const noexcept { return static_cast<bool>(file_); }
  // The state as recorded so far.
  [[nodiscard]] const RunState& State() const noexcept { return state_; }

  void Line(std::size_t line);
  void Page(std::size_t position, int page, const RunCounters& counters, std::span<const PageWord> words);
  // `written` listed titles have reached the output file, now `fileSize` bytes long.
  void Written(std::uint64_t written, std::uint64_t fileSize);
  // The run is over: its journal goes.
  void Finish();

 private:
  // Appends one record (already applied to state_), compacting when due.
  void Append(std::string_view payload);
  // Writes the state as a new journal beside the old one and puts it in its place.
  bool Rewrite();
  void Abandon();

  std::wstring path_;
  KernelHandle file_;
  RunState state_;
  std::uint64_t snapshotBytes_ = 0;  // of the journal's snapshot
  std::uint64_t recordBytes_ = 0;    // appended since
  std::string record_;               // kept from page to page
};

// Before a resumed run writes the titles the journal lists as not yet in the
// output file: how many of them a killed run already wrote whole after the
// recorded `fileSize`. A torn start of the next one there is cut off, so the
// file again ends where a line ends; anything else after it is left alone.
[[nodiscard]] std::size_t SettlePendingTitles(const std::wstring& path, std::uint64_t fileSize,
                                              std::span<const ListedTitle> pending, OutputEncoding encoding);

// The output file's size now; nothing when it cannot be told.
[[nodiscard]] std::optional<std::uint64_t> OutputFileSize(const std::wstring& path);

}  // namespace tandrel

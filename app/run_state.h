// Where a harvest run stands, as far as another run needs it to go on from
// there, and the records that carry it: a snapshot of the whole state, and
// the small changes a run makes page by page. Texts are GBK bytes (titles and
// words in the output file's encoding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/output_file.h"

namespace tandrel {

// A title the run listed: the bytes its output line holds, and the text the
// list shows when that differs from them (characters GBK lacks).
struct ListedTitle {
  std::string title;
  std::string shown;  // UTF-8; empty: the title's own text

  friend bool operator==(const ListedTitle&, const ListedTitle&) = default;
};

// How the searches went so far (what the final status and exit tell).
struct RunCounters {
  std::uint64_t requests = 0;
  std::uint64_t failed = 0;
  std::uint32_t redirectsInRow = 0;
  std::string lastFailure;

  friend bool operator==(const RunCounters&, const RunCounters&) = default;
};

struct RunState {
  // What the run was started with: the keyword box's text (CR LF between
  // lines), the search address, the output file's full path, and the
  // settings that decide what the crawl asks and lists.
  std::string keywordText;
  std::string baseUrl;
  std::wstring outputPath;
  OutputEncoding encoding = OutputEncoding::kGbk;  // the file's own, which the titles are in
  bool newOnly = false;
  std::uint32_t wordCap = 0;

  // Where it stands: the keyword line (0-based), the line's seen words after
  // its keyword in the order they came (the word queue), the word being
  // searched (0: the keyword) and how many of its pages are answered.
  std::size_t line = 0;
  std::vector<std::string> seen;
  std::size_t position = 0;
  int pagesAnswered = 0;
  RunCounters counters;
  // Every title listed so far, in list order, and how many of them (from
  // the first) have reached the output file, which then had `fileSize` bytes.
  std::vector<ListedTitle> listed;
  std::uint64_t written = 0;
  std::uint64_t fileSize = 0;

  friend bool operator==(const RunState&, const RunState&) = default;
};

// One word the page added to the seen words, and whether it was listed.
struct PageWord {
  std::string_view word;
  bool listed = false;
  std::string_view shown;  // as ListedTitle::shown
};

// ---- records ----
// Each record is a payload whose first byte tells its kind. A snapshot holds
// the whole state; the others change it as the run does.

[[nodiscard]] std::string SnapshotRecord(const RunState& state);
// A keyword line starts (0-based): its seen words are empty again.
[[nodiscard]] std::string LineRecord(std::size_t line);
// Page `page` of the word at `position` is answered with these new words.
void AppendPageRecord(std::string& out, std::size_t position, int page, const RunCounters& counters,
                      std::span<const PageWord> words);
// `written` listed titles have reached the file, now `fileSize` bytes long.
[[nodiscard]] std::string WrittenRecord(std::uint64_t written, std::uint64_t fileSize);

// The state a snapshot record holds; nothing when the payload is no snapshot.
[[nodiscard]] std::optional<RunState> ReadSnapshot(std::string_view payload);
// Applies a record other than a snapshot to the state; false when the payload
// is no such record, and the state is then unchanged.
bool ApplyRecord(std::string_view payload, RunState& state);

}  // namespace tandrel

/*
 * Encodes a run's state as journal payloads and decodes it again. One snapshot payload holds the
 * whole state, and small line, page and written payloads each move that state on. Every payload
 * opens with a kind byte. Writer appends little-endian numbers and length-prefixed texts, and
 * Reader reads them back with bounds checks, so a short or damaged payload is rejected instead of
 * read past its end. ReadSnapshot rebuilds a state from a snapshot and ApplyRecord folds one later
 * payload into it, so replaying a journal in order yields the state its writer held.
 */
#include "app/run_state.h"

#include "app/harvest_run.h"
#include "base/text_conversion.h"

namespace tandrel {

namespace {

// The first byte of each payload. ApplyRecord rejects any other first byte, kSnapshot included,
// and ReadSnapshot accepts only kSnapshot.
constexpr char kSnapshot = 'S';
constexpr char kLine = 'L';
constexpr char kPage = 'P';
constexpr char kWritten = 'W';

// How a word of a page record is kept.
constexpr std::uint8_t kSeenOnly = 0;
// WriteListed writes kListed when the shown text is empty and kListedShown otherwise, so an empty
// shown text is never written and reads back as empty.
constexpr std::uint8_t kListed = 1;
constexpr std::uint8_t kListedShown = 2;  // with its shown text

// Numbers little-endian, texts as a 32-bit length and their bytes.
class Writer {
 public:
  // Appends to the caller's string, which must outlive the Writer.
  explicit Writer(std::string& out) : out_(out) {}
  void Byte(std::uint8_t value) { out_ += static_cast<char>(value); }
  void U32(std::uint32_t value) {
    for (int k = 0; k < 4; ++k) Byte(static_cast<std::uint8_t>(value >> (8 * k)));
  }
  void U64(std::uint64_t value) {
    for (int k = 0; k < 8; ++k) Byte(static_cast<std::uint8_t>(value >> (8 * k)));
  }
  void Text(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    out_ += text;
  }
  void Counters(const RunCounters& counters) {
    U64(counters.requests);
    U64(counters.failed);
    U32(counters.redirectsInRow);
    Text(counters.lastFailure);
  }

 private:
  std::string& out_;
};

// Reads what Writer wrote; once anything is missing every read fails.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool Byte(std::uint8_t& value) {
    if (!Has(1)) return false;
    value = static_cast<std::uint8_t>(in_[at_++]);
    return true;
  }
  bool U32(std::uint32_t& value) {
    std::uint64_t wide = 0;
    if (!Number(4, wide)) return false;
    value = static_cast<std::uint32_t>(wide);
    return true;
  }
  bool U64(std::uint64_t& value) { return Number(8, value); }
  // Fails for a 64-bit value larger than SIZE_MAX, which can only happen where size_t is narrower
  // than 64 bits.
  bool Size(std::size_t& value) {
    std::uint64_t wide = 0;
    if (!U64(wide) || wide > SIZE_MAX) return false;
    value = static_cast<std::size_t>(wide);
    return true;
  }
  // The view points into the payload and is valid only while the payload's bytes are; the
  // std::string overload below copies.
  bool Text(std::string_view& text) {
    std::uint32_t size = 0;
    if (!U32(size) || !Has(size)) return false;
    text = in_.substr(at_, size);
    at_ += size;
    return true;
  }
  bool Text(std::string& text) {
    std::string_view view;
    if (!Text(view)) return false;
    text.assign(view);
    return true;
  }
  bool Counters(RunCounters& counters) {
    return U64(counters.requests) && U64(counters.failed) && U32(counters.redirectsInRow) &&
           Text(counters.lastFailure);
  }
  // A count of items at least `itemBytes` long each, never more than the bytes left can hold.
  bool Count(std::size_t itemBytes, std::size_t& count) {
    // Caps a count by the bytes left before anything is resized. For example, with 20 bytes left
    // and itemBytes 5, a count of 4 passes and 5 fails, so a damaged count cannot make the caller
    // allocate a huge vector.
    std::uint32_t value = 0;
    if (!U32(value) || value > (in_.size() - at_) / itemBytes) return false;
    count = value;
    return true;
  }
  [[nodiscard]] bool AtEnd() const noexcept { return at_ == in_.size(); }

 private:
  // at_ never passes in_.size(), so the subtraction cannot wrap.
  [[nodiscard]] bool Has(std::size_t bytes) const noexcept { return in_.size() - at_ >= bytes; }
  bool Number(int bytes, std::uint64_t& value) {
    if (!Has(static_cast<std::size_t>(bytes))) return false;
    value = 0;
    for (int k = 0; k < bytes; ++k) {
      value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(in_[at_ + static_cast<std::size_t>(k)])) << (8 * k);
    }
    at_ += static_cast<std::size_t>(bytes);
    return true;
  }

  std::string_view in_;
  std::size_t at_ = 0;
};

void WriteListed(Writer& out, std::string_view title, std::string_view shown) {
  out.Byte(shown.empty() ? kListed : kListedShown);
  out.Text(title);
  if (!shown.empty()) out.Text(shown);
}

// A listed title as WriteListed wrote it, after its kind byte.
bool ReadListed(Reader& in, std::uint8_t kind, ListedTitle& listed) {
  // After kListed nothing follows the title, so the result is true without another read;
  // kListedShown needs a second text.
  if (!in.Text(listed.title)) return false;
  listed.shown.clear();
  return kind == kListed || in.Text(listed.shown);
}

}  // namespace

std::string SnapshotRecord(const RunState& state) {
  std::string out;
  // A size estimate for reserve only: 4 length bytes per seen word, and a kind byte plus two
  // lengths (9) per listed title. The string still grows if the estimate is short.
  std::size_t bytes = 128 + state.keywordText.size() + state.outputPath.size() * 2;
  for (const std::string& word : state.seen) bytes += word.size() + 4;
  for (const ListedTitle& listed : state.listed) bytes += listed.title.size() + listed.shown.size() + 9;
  out.reserve(bytes);
  Writer w(out);
  w.Byte(kSnapshot);
  w.Text(state.keywordText);
  w.Text(state.baseUrl);
  w.Text(WideToUtf8(state.outputPath));
  w.Byte(state.encoding == OutputEncoding::kUtf8 ? 1 : 0);
  w.Byte(state.newOnly ? 1 : 0);
  w.U32(state.wordCap);
  w.U64(state.line);
  w.U64(state.position);
  // Kept in one byte; ReadSnapshot rejects a value of kPagesPerWord or more.
  w.Byte(static_cast<std::uint8_t>(state.pagesAnswered));
  w.Counters(state.counters);
  w.U64(state.written);
  w.U64(state.fileSize);
  // The field order here must match ReadSnapshot's reads exactly, since no field is tagged.
  w.U32(static_cast<std::uint32_t>(state.listed.size()));
  for (const ListedTitle& listed : state.listed) WriteListed(w, listed.title, listed.shown);
  w.U32(static_cast<std::uint32_t>(state.seen.size()));
  for (const std::string& word : state.seen) w.Text(word);
  return out;
}

std::string LineRecord(std::size_t line) {
  std::string out;
  Writer w(out);
  w.Byte(kLine);
  w.U64(line);
  return out;
}

// Appends to `out` without clearing it, so a caller wanting one payload passes an empty string.
void AppendPageRecord(std::string& out, std::size_t position, int page, const RunCounters& counters,
                      std::span<const PageWord> words) {
  Writer w(out);
  w.Byte(kPage);
  w.U64(position);
  w.Byte(static_cast<std::uint8_t>(page));
  w.Counters(counters);
  w.U32(static_cast<std::uint32_t>(words.size()));
  for (const PageWord& word : words) {
    if (word.listed) {
      WriteListed(w, word.word, word.shown);
    } else {
      w.Byte(kSeenOnly);
      w.Text(word.word);
    }
  }
}

std::string WrittenRecord(std::uint64_t written, std::uint64_t fileSize) {
  std::string out;
  Writer w(out);
  w.Byte(kWritten);
  w.U64(written);
  w.U64(fileSize);
  return out;
}

std::optional<RunState> ReadSnapshot(std::string_view payload) {
  Reader in(payload);
  RunState state;
  std::uint8_t kind = 0, utf8 = 0, newOnly = 0, pages = 0;
  std::string path;  // UTF-8
  if (!in.Byte(kind) || kind != kSnapshot) return std::nullopt;
  if (!in.Text(state.keywordText) || !in.Text(state.baseUrl) || !in.Text(path) ||
      !in.Byte(utf8) || !in.Byte(newOnly) || !in.U32(state.wordCap) || !in.Size(state.line) ||
      !in.Size(state.position) || !in.Byte(pages) || pages >= kPagesPerWord || !in.Counters(state.counters) ||
      !in.U64(state.written) || !in.U64(state.fileSize)) {
    return std::nullopt;
  }
  state.outputPath = Utf8ToWide(path);
  state.encoding = utf8 != 0 ? OutputEncoding::kUtf8 : OutputEncoding::kGbk;
  state.newOnly = newOnly != 0;
  state.pagesAnswered = pages;
  std::size_t count = 0;
  // A listed title takes at least 5 bytes (kind byte and title length), and a seen word at least 4
  // (its length), which bounds each count.
  if (!in.Count(5, count)) return std::nullopt;
  state.listed.resize(count);
  for (ListedTitle& listed : state.listed) {
    if (!in.Byte(kind) || (kind != kListed && kind != kListedShown) || !ReadListed(in, kind, listed)) {
      return std::nullopt;
    }
  }
  if (!in.Count(4, count)) return std::nullopt;
  state.seen.resize(count);
  for (std::string& word : state.seen) {
    if (!in.Text(word)) return std::nullopt;
  }
  // The whole payload must be consumed. Written titles cannot outnumber listed ones, and position
  // may be at most one past the seen words: with 3 seen words, position 4 passes and 5 fails.
  if (!in.AtEnd() || state.written > state.listed.size() || state.position > state.seen.size() + 1) return std::nullopt;
  return state;
}

// Every case reads and checks everything before changing `state`, so a false result leaves it as
// it was.
bool ApplyRecord(std::string_view payload, RunState& state) {
  Reader in(payload);
  std::uint8_t kind = 0;
  if (!in.Byte(kind)) return false;
  switch (kind) {
    // A new line starts afresh: its seen words, position and answered pages are cleared.
    case kLine: {
      std::size_t line = 0;
      if (!in.Size(line) || !in.AtEnd()) return false;
      state.line = line;
      state.seen.clear();
      state.position = 0;
      state.pagesAnswered = 0;
      return true;
    }
    case kWritten: {
      std::uint64_t written = 0, size = 0;
      if (!in.U64(written) || !in.U64(size) || !in.AtEnd() || written > state.listed.size()) return false;
      state.written = written;
      state.fileSize = size;
      return true;
    }
    case kPage: {
      std::size_t position = 0, count = 0;
      std::uint8_t page = 0;
      RunCounters counters;
      if (!in.Size(position) || !in.Byte(page) || page >= kPagesPerWord || !in.Counters(counters) ||
          !in.Count(5, count)) {
        return false;
      }
      // Each word goes to `seen` in page order, whether listed or not; listed ones also go, with
      // their shown text, to `listed`.
      std::vector<std::string> words(count);
      std::vector<ListedTitle> listed;
      for (std::string& word : words) {
        std::uint8_t wordKind = 0;
        if (!in.Byte(wordKind) || wordKind > kListedShown) return false;
        if (wordKind == kSeenOnly) {
          if (!in.Text(word)) return false;
          continue;
        }
        ListedTitle title;
        if (!ReadListed(in, wordKind, title)) return false;
        word = title.title;
        listed.push_back(std::move(title));
      }
      // The keyword is position 0 and never among the seen words kept here.
      if (!in.AtEnd() || position > state.seen.size()) return false;
      for (std::string& word : words) state.seen.push_back(std::move(word));
      for (ListedTitle& title : listed) state.listed.push_back(std::move(title));
      state.counters = std::move(counters);
      // A page before the last keeps the position and counts one more answered page. The last
      // page, kPagesPerWord - 1, moves on to position + 1 with no pages answered.
      state.position = page + 1 < kPagesPerWord ? position : position + 1;
      state.pagesAnswered = page + 1 < kPagesPerWord ? page + 1 : 0;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tandrel

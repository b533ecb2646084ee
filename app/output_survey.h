// The output file as a run finds it before it starts: the encoding its
// titles are written in and, for a run that lists only new titles, the lines
// already in it.
#pragma once

#include <string>

#include "app/ordered_text_set.h"
#include "app/output_file.h"

namespace tandrel {

struct OutputSurvey {
  bool readable = true;  // false: the file is there but could not be read
  bool hasText = false;  // false: missing or empty, so it takes the wanted encoding
  OutputEncoding encoding = OutputEncoding::kGbk;  // what titles are written in

  // The file is there in another encoding than the one wanted.
  [[nodiscard]] bool Overrides(OutputEncoding wanted) const noexcept { return hasText && encoding != wanted; }
};

// The file's encoding as OutputFileEncoding tells it; a missing or empty
// file takes `wanted`.
[[nodiscard]] OutputSurvey SurveyOutputFile(const std::wstring& path, OutputEncoding wanted);

// The same, and every non-empty line of the file (its bytes in the file's
// encoding, mark and CR LF left out) added to `known`. Read in pieces, so the
// file's size costs no buffer of its own.
[[nodiscard]] OutputSurvey LoadKnownTitles(const std::wstring& path, OutputEncoding wanted, OrderedTextSet& known);

}  // namespace tandrel

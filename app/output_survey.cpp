#include "app/output_survey.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/kernel_handle.h"

namespace tandrel {
namespace {

constexpr DWORD kPieceSize = 1 << 20;

// Opens the file for reading; a missing file is readable and empty.
KernelHandle OpenForReading(const std::wstring& path, OutputSurvey& survey) {
  KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    survey.readable = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  return file;
}

// Reads up to `want` bytes; false on a read error.
bool ReadPiece(HANDLE file, std::vector<char>& piece, DWORD want) {
  piece.resize(want);
  DWORD got = 0;
  if (!ReadFile(file, piece.data(), want, &got, nullptr)) return false;
  piece.resize(got);
  return true;
}

// Takes the encoding from the first bytes; returns how many belong to the mark.
std::size_t SettleEncoding(std::string_view head, OutputEncoding wanted, OutputSurvey& survey) {
  survey.hasText = !head.empty();
  if (!survey.hasText) {
    survey.encoding = wanted;
    return 0;
  }
  survey.encoding = OutputFileEncoding(head);
  return survey.encoding == OutputEncoding::kUtf8 ? kUtf8ByteOrderMark.size() : 0;
}

void AddLine(std::string_view line, OrderedTextSet& known) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!line.empty()) known.Add(line);
}

}  // namespace

OutputSurvey SurveyOutputFile(const std::wstring& path, OutputEncoding wanted) {
  OutputSurvey survey;
  const KernelHandle file = OpenForReading(path, survey);
  std::vector<char> head;
  if (file && !ReadPiece(file.get(), head, static_cast<DWORD>(kUtf8ByteOrderMark.size()))) survey.readable = false;
  if (survey.readable) SettleEncoding(std::string_view(head.data(), head.size()), wanted, survey);
  return survey;
}

OutputSurvey LoadKnownTitles(const std::wstring& path, OutputEncoding wanted, OrderedTextSet& known) {
  OutputSurvey survey;
  const KernelHandle file = OpenForReading(path, survey);
  if (!file) {
    if (survey.readable) SettleEncoding({}, wanted, survey);
    return survey;
  }
  // CR and LF are never part of a two-byte GBK character nor of a UTF-8
  // sequence, so lines split byte by byte in either encoding.
  std::vector<char> piece;
  std::string carry;  // a line cut by the piece's end
  bool first = true;
  for (;;) {
    if (!ReadPiece(file.get(), piece, kPieceSize)) {
      survey.readable = false;
      return survey;
    }
    std::string_view text(piece.data(), piece.size());
    if (first) {
      // A mark cut by a piece's end is impossible: the first piece holds the file's first bytes.
      text.remove_prefix(SettleEncoding(text, wanted, survey));
      first = false;
    }
    if (piece.empty()) break;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
      if (carry.empty()) {
        AddLine(text.substr(0, lf), known);
      } else {
        carry.append(text.substr(0, lf));
        AddLine(carry, known);
        carry.clear();
      }
      text.remove_prefix(lf + 1);
    }
    carry.append(text);
  }
  AddLine(carry, known);
  return survey;
}

}  // namespace tandrel

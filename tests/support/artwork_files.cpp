/*
 * Builds the names of the generated artwork files, reads them from the asset directory, and takes
 * apart or rebuilds PNG bytes for tests. ArtworkFile gives the name that ReadArtwork opens.
 * PngSize reads the pixel size from the IHDR chunk that follows the signature, and
 * PngWithSignature puts the signature back in front of a body stored without it.
 */
#include "tests/support/artwork_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tandrel::testsupport {
namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads the four bytes at `at` as one big-endian unsigned number, the byte order PNG uses for its
// integers; the caller has already checked that the span is long enough.
std::uint32_t BigEndian(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}

}  // namespace

std::string ArtworkFile(std::string_view name, ArtworkScale scale) {
  std::string file(name);
  // Each wide character of the suffix is narrowed by a plain cast, which leaves an ASCII suffix
  // such as "@1.5x" unchanged.
  for (const wchar_t* c = ArtworkSuffix(scale); *c; ++c) file += static_cast<char>(*c);
  return file + ".png";
}

Bytes ReadArtwork(const std::string& file) {
  std::ifstream in(std::string(TANDREL_ASSET_DIR) + "/" + file, std::ios::binary);
  // A file that cannot be opened leaves the stream failed, so both iterators compare equal and the
  // result is empty.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SIZE PngSize(std::span<const std::uint8_t> png) {
  // 24 bytes is the least that holds the 8-byte signature, the 4-byte chunk length, the 4-byte
  // "IHDR" type, and the width and height read at offsets 16 and 20.
  if (png.size() < 24 || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), png.begin())) return {};
  if (png[12] != 'I' || png[13] != 'H' || png[14] != 'D' || png[15] != 'R') return {};
  return SIZE{static_cast<LONG>(BigEndian(png, 16)), static_cast<LONG>(BigEndian(png, 20))};
}

Bytes PngWithSignature(std::span<const std::uint8_t> body) {
  Bytes png(std::size(kPngSignature) + body.size());
  const auto end = std::copy(std::begin(kPngSignature), std::end(kPngSignature), png.begin());
  std::copy(body.begin(), body.end(), end);
  return png;
}

}  // namespace tandrel::testsupport

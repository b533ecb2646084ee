// The generated artwork in the source tree's assets/ folder, read as the
// files the program is built from.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dui/core/dpi_scale.h"

namespace tandrel::testsupport {

using Bytes = std::vector<std::uint8_t>;

// "skin" at 1.5x is "skin@1.5x.png".
[[nodiscard]] std::string ArtworkFile(std::string_view name, ArtworkScale scale);
// The file's bytes; empty when it cannot be read.
[[nodiscard]] Bytes ReadArtwork(const std::string& file);
// Width and height from a PNG's IHDR chunk; {0, 0} when it is no PNG.
[[nodiscard]] SIZE PngSize(std::span<const std::uint8_t> png);
// An embedded PNG stored without its signature, made whole again.
[[nodiscard]] Bytes PngWithSignature(std::span<const std::uint8_t> body);

inline constexpr ArtworkScale kArtworkScales[] = {ArtworkScale::k100, ArtworkScale::k150, ArtworkScale::k200};

}  // namespace tandrel::testsupport

// The images the window program carries as resources (app/tandrel.rc): the
// skin and the window menu's icons, drawn by tools/assetgen.
#pragma once

#include <cstdint>
#include <vector>

#include "app/window_options.h"
#include "dui/core/host.h"
#include "dui/core/host_composer.h"

namespace tandrel {

inline constexpr int kSkinResource = 201;
inline constexpr int kSkin150Resource = 202;
inline constexpr int kSkin200Resource = 203;
inline constexpr int kMenuIconResourceBase = 210;     // + WindowMenuIcon
inline constexpr int kMenuIcon150ResourceBase = 220;  // the same drawn at 1.5x
inline constexpr int kMenuIcon200ResourceBase = 230;  // and at 2x

// The bytes of an RCDATA resource of the program; empty when it is missing.
[[nodiscard]] std::vector<std::uint8_t> ResourceBytes(int id);
[[nodiscard]] std::vector<std::uint8_t> SkinImageBytes();
// The skin drawn at 1.5x and 2x, for windows at other DPIs.
[[nodiscard]] ScaledSkins ScaledSkinImages();
[[nodiscard]] std::vector<std::uint8_t> MenuIconBytes(WindowMenuIcon icon);
[[nodiscard]] ScaledImages ScaledMenuIconImages(WindowMenuIcon icon);
// How the program's windows attach their host: the skin at every scale,
// opaque and blurred behind, with the caption's buttons of `style`.
[[nodiscard]] AttachOptions SkinnedWindowOptions(CaptionStyle style);

}  // namespace tandrel

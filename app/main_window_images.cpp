/*
 * Loads the program's RCDATA resources into byte vectors: the skin at 1x, 1.5x and 2x, and each
 * window menu icon at the same three scales. SkinnedWindowOptions packs the skins into the host's
 * attach options.
 */
#include "app/main_window_images.h"

#include <windows.h>

namespace tandrel {

std::vector<std::uint8_t> ResourceBytes(int id) {
  // Resource handles of a loaded module need no release.
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  // A null handle skips the lock, so either failure gives the same empty vector as a missing
  // resource.
  const auto* data = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
  if (data == nullptr) return {};
  // The bytes are copied into the vector, so the caller owns the result.
  return std::vector<std::uint8_t>(data, data + SizeofResource(nullptr, found));
}

std::vector<std::uint8_t> SkinImageBytes() { return ResourceBytes(kSkinResource); }

ScaledSkins ScaledSkinImages() {
  return ScaledSkins{{ArtworkScale::k150, ResourceBytes(kSkin150Resource)},
                     {ArtworkScale::k200, ResourceBytes(kSkin200Resource)}};
}

std::vector<std::uint8_t> MenuIconBytes(WindowMenuIcon icon) {
  // An icon's resource id is its base plus the enum's value. For example, value 3 reads resource
  // 213, and its scaled forms read 223 and 233.
  return ResourceBytes(kMenuIconResourceBase + static_cast<int>(icon));
}

ScaledImages ScaledMenuIconImages(WindowMenuIcon icon) {
  return ScaledImages{{ArtworkScale::k150, ResourceBytes(kMenuIcon150ResourceBase + static_cast<int>(icon))},
                      {ArtworkScale::k200, ResourceBytes(kMenuIcon200ResourceBase + static_cast<int>(icon))}};
}

AttachOptions SkinnedWindowOptions(CaptionStyle style) {
  AttachOptions attach;
  attach.skin = SkinImageBytes();
  attach.scaledSkins = ScaledSkinImages();
  attach.style = style;
  attach.alpha = 255;
  attach.blur = 1;
  return attach;
}

}  // namespace tandrel

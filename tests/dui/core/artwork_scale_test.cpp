// The generated artwork at 1x, 1.5x and 2x: sizes by the toolkit's rounding
// rule, the embedded caption-button images against their files, and the
// window icon's sizes.
#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "dui/core/caption_button_artwork.h"
#include "dui/core/caption_button_artwork_150.h"
#include "dui/core/caption_button_artwork_200.h"
#include "dui/core/dpi_scale.h"
#include "tests/support/artwork_files.h"

namespace tandrel {
namespace {

using testsupport::ArtworkFile;
using testsupport::Bytes;
using testsupport::PngSize;
using testsupport::ReadArtwork;

// Each entry holds the pixel size expected at 100, 150 and 200 percent.
struct Artwork {
  const char* name;
  SIZE at100, at150, at200;
};

// Halves round up: 728 x 21 at 1.5 is 1092 x 32.
const Artwork kArtwork[] = {
    {"caption_buttons", {728, 21}, {1092, 32}, {1456, 42}},
    {"check_boxes", {68, 17}, {102, 26}, {136, 34}},
    {"menu_tick", {20, 20}, {30, 30}, {40, 40}},
    {"skin", {470, 400}, {705, 600}, {940, 800}},
    {"menu_pin", {22, 22}, {33, 33}, {44, 44}},
    {"menu_unpin", {22, 22}, {33, 33}, {44, 44}},
    {"menu_qq", {20, 20}, {30, 30}, {40, 40}},
    {"menu_wangwang", {25, 25}, {38, 38}, {50, 50}},
    {"menu_site", {22, 22}, {33, 33}, {44, 44}},
};

TEST(ArtworkScale, EveryImageHasItsScaledSizeAtEveryScale) {
  for (const Artwork& art : kArtwork) {
    const SIZE expected[] = {art.at100, art.at150, art.at200};
    // kArtworkScales must list the scales in the same order as at100, at150 and at200.
    for (std::size_t i = 0; i < std::size(testsupport::kArtworkScales); ++i) {
      const ArtworkScale scale = testsupport::kArtworkScales[i];
      const std::string file = ArtworkFile(art.name, scale);
      const SIZE size = PngSize(ReadArtwork(file));
      EXPECT_EQ(size.cx, expected[i].cx) << file;
      EXPECT_EQ(size.cy, expected[i].cy) << file;
      // The generator and the toolkit round alike.
      const SIZE device = DpiScale(DpiScale::kBaseDpi * static_cast<int>(scale) / 100)
                              .ToDevice(LogicalSize{static_cast<float>(art.at100.cx), static_cast<float>(art.at100.cy)});
      EXPECT_EQ(device.cx, expected[i].cx) << file;
      EXPECT_EQ(device.cy, expected[i].cy) << file;
    }
  }
}

TEST(ArtworkScale, EmbeddedCaptionButtonsMatchTheirFiles) {
  // The embedded arrays are listed in the same scale order as kArtworkScales. Each is compared
  // byte for byte with its file at the same index.
  const Bytes embedded[] = {testsupport::PngWithSignature(kCaptionButtonArtwork),
                            testsupport::PngWithSignature(kCaptionButtonArtwork150),
                            testsupport::PngWithSignature(kCaptionButtonArtwork200)};
  for (std::size_t i = 0; i < std::size(embedded); ++i) {
    const std::string file = ArtworkFile("caption_buttons", testsupport::kArtworkScales[i]);
    const Bytes onDisk = ReadArtwork(file);
    // The file must be non-empty, so the comparison cannot pass with two empty byte lists.
    ASSERT_FALSE(onDisk.empty()) << file;
    EXPECT_EQ(embedded[i], onDisk) << file;
  }
}

TEST(ArtworkScale, WindowIconCarriesTheSmallAndLargeIconSizesOfEveryScale) {
  const Bytes ico = ReadArtwork("window.ico");
  ASSERT_GE(ico.size(), 6u);
  // In the ICO header, bytes 2 and 3 hold the type in little-endian order, and 1 means an icon.
  // Bytes 4 and 5 hold the image count.
  ASSERT_EQ(ico[2] | (ico[3] << 8), 1) << "not an icon";
  const int count = ico[4] | (ico[5] << 8);
  // The 6-byte header is followed by a 16-byte directory entry for each image.
  ASSERT_GE(ico.size(), 6u + 16u * count);
  std::set<int> sizes;
  for (int i = 0; i < count; ++i) {
    // In an ICO directory entry, a width or height byte of 0 stands for 256.
    const int width = ico[6 + 16 * i] == 0 ? 256 : ico[6 + 16 * i];
    const int height = ico[7 + 16 * i] == 0 ? 256 : ico[7 + 16 * i];
    // Every image must be square, so one number names its size.
    EXPECT_EQ(width, height);
    sizes.insert(width);
  }
  // Each of these sizes must be present; extra sizes are allowed.
  for (const int needed : {16, 24, 32, 48}) {
    EXPECT_TRUE(sizes.count(needed)) << needed << " pixels missing";
  }
}

}  // namespace
}  // namespace tandrel

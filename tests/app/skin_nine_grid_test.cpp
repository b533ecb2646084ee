// The skin's nine-grid per scale: it fits each generated skin, and its fixed
// edges are the 1x ones on the device grid.
#include "app/skin_nine_grid.h"

#include <gtest/gtest.h>

#include <iterator>

#include "dui/core/dpi_scale.h"
#include "tests/support/artwork_files.h"

namespace tandrel {
namespace {

TEST(SkinNineGrid, FitsEachSkinAndKeepsTheCaptionBand) {
  ASSERT_EQ(std::size(kSkinNineGrids), std::size(testsupport::kArtworkScales));
  const SkinNineGrid& base = kSkinNineGrids[0];
  for (std::size_t i = 0; i < std::size(kSkinNineGrids); ++i) {
    const SkinNineGrid& grid = kSkinNineGrids[i];
    const ArtworkScale scale = testsupport::kArtworkScales[i];
    EXPECT_EQ(grid.percent, static_cast<int>(scale));
    const SIZE size = testsupport::PngSize(testsupport::ReadArtwork(testsupport::ArtworkFile("skin", scale)));
    EXPECT_EQ(grid.width, size.cx);
    EXPECT_EQ(grid.height, size.cy);
    EXPECT_LT(0, grid.left);
    EXPECT_LT(grid.left, grid.right);
    EXPECT_LT(grid.right, grid.width);
    EXPECT_LT(grid.top, grid.bottom);
    EXPECT_LT(grid.bottom, grid.height);
    const DpiScale device(DpiScale::kBaseDpi * grid.percent / 100);
    EXPECT_EQ(grid.left, device.ToDevice(base.left));
    EXPECT_EQ(grid.top, device.ToDevice(base.top));
    EXPECT_EQ(grid.right, device.ToDevice(base.right));
    EXPECT_EQ(grid.bottom, device.ToDevice(base.bottom));
  }
  // The caption band (24 rows from the window's y 5) and its 2-row shadow stay fixed.
  EXPECT_EQ(base.top, 26);
}

}  // namespace
}  // namespace tandrel

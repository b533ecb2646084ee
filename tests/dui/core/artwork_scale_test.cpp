// The generated artwork at 1x, 1.5x and 2x: sizes by the toolkit's rounding
// rule, embedded copies that match their files, the skin's nine-grid and the
// window icon's sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/skin_nine_grid.h"
#include "dui/controls/list_view/check_box_artwork_150_p.h"
#include "dui/controls/list_view/check_box_artwork_200_p.h"
#include "dui/controls/list_view/check_box_artwork_p.h"
#include "dui/controls/menu/menu_tick_artwork_150_p.h"
#include "dui/controls/menu/menu_tick_artwork_200_p.h"
#include "dui/controls/menu/menu_tick_artwork_p.h"
#include "dui/core/caption_button_artwork.h"
#include "dui/core/caption_button_artwork_150.h"
#include "dui/core/caption_button_artwork_200.h"
#include "dui/core/dpi_scale.h"

namespace tandrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

Bytes ReadAsset(const std::string& name) {
  std::ifstream in(std::string(TANDREL_ASSET_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t BigEndian(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}

// Width and height from a PNG's IHDR chunk; {0, 0} when it is no PNG.
SIZE PngSize(std::span<const std::uint8_t> png) {
  if (png.size() < 24 || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), png.begin())) return {};
  if (png[12] != 'I' || png[13] != 'H' || png[14] != 'D' || png[15] != 'R') return {};
  return SIZE{static_cast<LONG>(BigEndian(png, 16)), static_cast<LONG>(BigEndian(png, 20))};
}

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

const struct {
  ArtworkScale scale;
  int dpi;
} kScales[] = {{ArtworkScale::k100, 96}, {ArtworkScale::k150, 144}, {ArtworkScale::k200, 192}};

std::string FileName(const char* name, ArtworkScale scale) {
  std::string suffix;
  for (const wchar_t* c = ArtworkSuffix(scale); *c; ++c) suffix += static_cast<char>(*c);
  return std::string(name) + suffix + ".png";
}

TEST(ArtworkScale, EveryImageHasItsScaledSizeAtEveryScale) {
  for (const Artwork& art : kArtwork) {
    const SIZE expected[] = {art.at100, art.at150, art.at200};
    for (std::size_t i = 0; i < std::size(kScales); ++i) {
      const std::string file = FileName(art.name, kScales[i].scale);
      const SIZE size = PngSize(ReadAsset(file));
      EXPECT_EQ(size.cx, expected[i].cx) << file;
      EXPECT_EQ(size.cy, expected[i].cy) << file;
      // The generator and the toolkit round alike.
      const SIZE device = DpiScale(kScales[i].dpi).ToDevice(
          LogicalSize{static_cast<float>(art.at100.cx), static_cast<float>(art.at100.cy)});
      EXPECT_EQ(device.cx, expected[i].cx) << file;
      EXPECT_EQ(device.cy, expected[i].cy) << file;
    }
  }
}

Bytes WithSignature(std::span<const std::uint8_t> body) {
  Bytes png(std::size(kPngSignature) + body.size());
  const auto end = std::copy(std::begin(kPngSignature), std::end(kPngSignature), png.begin());
  std::copy(body.begin(), body.end(), end);
  return png;
}

TEST(ArtworkScale, EmbeddedCopiesMatchTheirFiles) {
  const struct {
    const char* name;
    ArtworkScale scale;
    Bytes png;
  } embedded[] = {
      {"caption_buttons", ArtworkScale::k100, WithSignature(kCaptionButtonArtwork)},
      {"caption_buttons", ArtworkScale::k150, WithSignature(kCaptionButtonArtwork150)},
      {"caption_buttons", ArtworkScale::k200, WithSignature(kCaptionButtonArtwork200)},
      {"check_boxes", ArtworkScale::k100, WithSignature(kCheckBoxArtwork)},
      {"check_boxes", ArtworkScale::k150, WithSignature(kCheckBoxArtwork150)},
      {"check_boxes", ArtworkScale::k200, WithSignature(kCheckBoxArtwork200)},
      {"menu_tick", ArtworkScale::k100, Bytes(std::begin(kMenuTickArtwork), std::end(kMenuTickArtwork))},
      {"menu_tick", ArtworkScale::k150, Bytes(std::begin(kMenuTickArtwork150), std::end(kMenuTickArtwork150))},
      {"menu_tick", ArtworkScale::k200, Bytes(std::begin(kMenuTickArtwork200), std::end(kMenuTickArtwork200))},
  };
  for (const auto& e : embedded) {
    const std::string file = FileName(e.name, e.scale);
    const Bytes onDisk = ReadAsset(file);
    ASSERT_FALSE(onDisk.empty()) << file;
    EXPECT_EQ(e.png, onDisk) << file;
  }
}

TEST(ArtworkScale, SkinNineGridFitsEachSkinAndKeepsTheCaptionBand) {
  ASSERT_EQ(std::size(kSkinNineGrids), std::size(kScales));
  const SkinNineGrid& base = kSkinNineGrids[0];
  for (std::size_t i = 0; i < std::size(kScales); ++i) {
    const SkinNineGrid& grid = kSkinNineGrids[i];
    EXPECT_EQ(grid.percent, static_cast<int>(kScales[i].scale));
    const SIZE size = PngSize(ReadAsset(FileName("skin", kScales[i].scale)));
    EXPECT_EQ(grid.width, size.cx);
    EXPECT_EQ(grid.height, size.cy);
    EXPECT_LT(0, grid.left);
    EXPECT_LT(grid.left, grid.right);
    EXPECT_LE(grid.right, grid.width);
    EXPECT_LT(grid.top, grid.bottom);
    EXPECT_LE(grid.bottom, grid.height);
    // The fixed edges are the 1x ones on the device grid.
    const DpiScale scale(kScales[i].dpi);
    EXPECT_EQ(grid.left, scale.ToDevice(base.left));
    EXPECT_EQ(grid.top, scale.ToDevice(base.top));
    EXPECT_EQ(grid.right, scale.ToDevice(base.right));
    EXPECT_EQ(grid.bottom, scale.ToDevice(base.bottom));
  }
  // The caption band (24 rows from the window's y 5) and its 2-row shadow stay fixed.
  EXPECT_EQ(base.top, 26);
}

TEST(ArtworkScale, WindowIconCarriesTheSmallAndLargeIconSizesOfEveryScale) {
  const Bytes ico = ReadAsset("window.ico");
  ASSERT_GE(ico.size(), 6u);
  ASSERT_EQ(ico[2] | (ico[3] << 8), 1) << "not an icon";
  const int count = ico[4] | (ico[5] << 8);
  ASSERT_GE(ico.size(), 6u + 16u * count);
  std::set<int> sizes;
  for (int i = 0; i < count; ++i) {
    const int width = ico[6 + 16 * i] == 0 ? 256 : ico[6 + 16 * i];
    const int height = ico[7 + 16 * i] == 0 ? 256 : ico[7 + 16 * i];
    EXPECT_EQ(width, height);
    sizes.insert(width);
  }
  for (const int needed : {16, 24, 32, 48}) {
    EXPECT_TRUE(sizes.count(needed)) << needed << " pixels missing";
  }
}

}  // namespace
}  // namespace tandrel

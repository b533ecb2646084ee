// The embedded menu ticks at every scale are the generated files.
#include <gtest/gtest.h>

#include <iterator>

#include "dui/controls/menu/menu_tick_artwork_150_p.h"
#include "dui/controls/menu/menu_tick_artwork_200_p.h"
#include "dui/controls/menu/menu_tick_artwork_p.h"
#include "tests/support/artwork_files.h"

namespace tandrel {
namespace {

// Each compiled-in menu tick image must equal, byte for byte, the file stored for the same scale.
TEST(MenuTickArtwork, EmbeddedImagesMatchTheirFiles) {
  using testsupport::Bytes;
  // The three arrays follow the order of kArtworkScales, so index i pairs each embedded image with
  // its own scale's file; reordering either side breaks the pairing.
  const Bytes embedded[] = {Bytes(std::begin(kMenuTickArtwork), std::end(kMenuTickArtwork)),
                            Bytes(std::begin(kMenuTickArtwork150), std::end(kMenuTickArtwork150)),
                            Bytes(std::begin(kMenuTickArtwork200), std::end(kMenuTickArtwork200))};
  for (std::size_t i = 0; i < std::size(embedded); ++i) {
    const std::string file = testsupport::ArtworkFile("menu_tick", testsupport::kArtworkScales[i]);
    const Bytes onDisk = testsupport::ReadArtwork(file);
    // An empty read fails here before comparing, so an absent file is reported by name rather than
    // as a byte mismatch.
    ASSERT_FALSE(onDisk.empty()) << file;
    EXPECT_EQ(embedded[i], onDisk) << file;
  }
}

}  // namespace
}  // namespace tandrel

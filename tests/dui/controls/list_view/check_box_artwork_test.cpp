// The embedded check-box images at every scale are the generated files.
#include <gtest/gtest.h>

#include "dui/controls/list_view/check_box_artwork_150_p.h"
#include "dui/controls/list_view/check_box_artwork_200_p.h"
#include "dui/controls/list_view/check_box_artwork_p.h"
#include "tests/support/artwork_files.h"

namespace tandrel {
namespace {

TEST(CheckBoxArtwork, EmbeddedImagesMatchTheirFiles) {
  using testsupport::PngWithSignature;
  // The images are listed in the same order as kArtworkScales, so index i pairs each one with its
  // scale: base, 150 and 200.
  const testsupport::Bytes embedded[] = {PngWithSignature(kCheckBoxArtwork), PngWithSignature(kCheckBoxArtwork150),
                                         PngWithSignature(kCheckBoxArtwork200)};
  for (std::size_t i = 0; i < std::size(embedded); ++i) {
    const std::string file = testsupport::ArtworkFile("check_boxes", testsupport::kArtworkScales[i]);
    const testsupport::Bytes onDisk = testsupport::ReadArtwork(file);
    // An empty read means the file is missing, and that fails before any comparison.
    ASSERT_FALSE(onDisk.empty()) << file;
    // The embedded bytes must match the file byte for byte.
    EXPECT_EQ(embedded[i], onDisk) << file;
  }
}

}  // namespace
}  // namespace tandrel

// The private heap a keyed collection keeps its entries in: one owner at a time.
#include "web/private_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace tandrel {
namespace {

TEST(PrivateHeap, ZeroedBlocksAndTheHeapMoveToTheNewOwner) {
  PrivateHeap first;
  EXPECT_FALSE(first);
  ASSERT_TRUE(first.Create());
  auto* block = static_cast<unsigned char*>(first.Allocate(256, true));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(block[i], 0) << i;
  std::memset(block, 0xAB, 256);

  PrivateHeap second(std::move(first));
  EXPECT_FALSE(first);  // NOLINT: the moved-from owner must not destroy the heap
  ASSERT_TRUE(second);
  EXPECT_EQ(block[255], 0xAB);  // still the heap's, still readable
  second.Free(block);

  PrivateHeap third;
  ASSERT_TRUE(third.Create());
  third = std::move(second);  // the old heap of `third` goes, the moved one stays
  EXPECT_FALSE(second);  // NOLINT
  EXPECT_NE(third.Allocate(16), nullptr);
  third.reset();
  EXPECT_FALSE(third);
}

}  // namespace
}  // namespace tandrel

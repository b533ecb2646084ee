// Owning handle wrappers: one release per owned handle, none for borrowed ones.
#include "base/handles.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

int closes = 0;

struct CountingTraits {
  using pointer = int*;
  static constexpr pointer Empty() noexcept { return nullptr; }
  static void Close(pointer) noexcept { ++closes; }
};
using Counted = UniqueHandle<CountingTraits>;

TEST(UniqueHandle, ReleasesOwnedHandlesExactlyOnceAcrossMoves) {
  int a = 0, b = 0;
  closes = 0;
  {
    Counted first(&a);
    Counted second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), &a);
    Counted third(&b);
    third = std::move(second);  // releases b
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(third.owned());
  }
  EXPECT_EQ(closes, 2);
}

TEST(UniqueHandle, BorrowedHandlesAreNeverReleased) {
  int shared = 0;
  closes = 0;
  {
    Counted borrowed = Counted::Borrow(&shared);
    EXPECT_TRUE(borrowed);
    EXPECT_FALSE(borrowed.owned());
    Counted moved = std::move(borrowed);
    EXPECT_FALSE(moved.owned()) << "the borrow travels with the handle";
  }
  EXPECT_EQ(closes, 0);
}

TEST(UniqueHandle, ReleaseHandsOverAndPutReleasesFirst) {
  int a = 0, b = 0;
  closes = 0;
  Counted handle(&a);
  int* given = handle.release();
  EXPECT_EQ(given, &a);
  EXPECT_FALSE(handle);
  handle.reset(&b);
  int** slot = handle.put();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(*slot, nullptr);
}

TEST(SelectedObject, SelectsBackTheDisplacedObject) {
  MemoryDc dc(::CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  GdiBitmap bitmap(::CreateCompatibleBitmap(dc.get(), 4, 4));
  ASSERT_TRUE(bitmap);
  const HGDIOBJ original = ::GetCurrentObject(dc.get(), OBJ_BITMAP);
  {
    SelectedObject selected(dc.get(), bitmap.get());
    EXPECT_EQ(selected.previous(), original);
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), bitmap.get());
  }
  EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), original);
}

}  // namespace
}  // namespace tandrel

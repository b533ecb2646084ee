// Owning handle wrappers: one release per owned handle, none for a failure value.
#include "base/handles.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

// Shared by every test here, so each test zeroes it before counting.
int closes = 0;

// Close counts calls instead of freeing anything, so the address of any local int can stand in as
// a handle.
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
    // Move assignment closes b, which third held, before taking a. Then a is closed once when
    // third leaves the scope, giving 2 in all.
    third = std::move(second);  // releases b
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(third);
  }
  EXPECT_EQ(closes, 2);
}

// A creating call's failure value (here -1) becomes the empty handle.
int* const kFailed = reinterpret_cast<int*>(-1);
struct AdoptingTraits : CountingTraits {
  // Adoption maps the failure value to the empty handle, so Close is never called with it. That is
  // why reset(kFailed) leaves the count at 0.
  static pointer Adopt(pointer h) noexcept { return h == kFailed ? nullptr : h; }
};

TEST(UniqueHandle, AFailureValueIsHeldAsEmptyAndNeverReleased) {
  int a = 0;
  closes = 0;
  {
    UniqueHandle<AdoptingTraits> failed(kFailed);
    EXPECT_FALSE(failed);
    failed.reset(kFailed);
    EXPECT_EQ(closes, 0);
    failed.reset(&a);
    EXPECT_TRUE(failed);
  }
  EXPECT_EQ(closes, 1);
}

TEST(UniqueHandle, ReleaseHandsOverAndPutReleasesFirst) {
  int a = 0, b = 0;
  closes = 0;
  Counted handle(&a);
  int* given = handle.release();
  EXPECT_EQ(given, &a);
  EXPECT_FALSE(handle);
  handle.reset(&b);
  // put releases the held handle b before exposing the slot, so closes becomes 1 and the slot
  // reads null. a was handed over by release and is never closed here.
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
    // Selects the bitmap into dc for this scope and keeps the bitmap it displaced. Destruction
    // selects that bitmap back, as the check after the scope shows.
    SelectedObject selected(dc.get(), bitmap.get());
    EXPECT_EQ(selected.previous(), original);
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), bitmap.get());
  }
  EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), original);
}

}  // namespace
}  // namespace tandrel

// Owning handle wrappers: one release per owned handle, none for borrowed ones.
#include "dui/core/handles.h"

#include <gtest/gtest.h>

#include "dui/core/surface.h"

namespace tandrel {
namespace {

// Checks handle ownership. UniqueHandle is driven through a counting trait so that each release
// shows up in closes, and SelectedObject and Surface are then checked against real GDI and GDI+
// objects. closes is global and shared by every Counted handle, so each test zeroes it before
// making handles.
int closes = 0;

// These are the traits UniqueHandle needs here: the pointer type, the empty value, and a Close
// that only counts, so no real resource is freed.
struct CountingTraits {
  using pointer = int*;
  static constexpr pointer Empty() noexcept { return nullptr; }
  static void Close(pointer) noexcept { ++closes; }
};
using Counted = UniqueHandle<CountingTraits>;

// A move leaves its source empty without calling Close. Move assignment closes third's b (count
// 1), and leaving the scope closes a once through third (count 2), while the emptied first and
// second close nothing.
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
    // A borrowed handle is non-empty but not owned. Neither it nor the handle it moves into calls
    // Close, so the count stays 0.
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
  // release hands a back without calling Close, so a is never counted.
  int* given = handle.release();
  EXPECT_EQ(given, &a);
  EXPECT_FALSE(handle);
  handle.reset(&b);
  // put closes the owned b before returning the slot and leaves the slot null, ready to be filled
  // as an out parameter.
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
    // The inner scope ends the selection while the dc and bitmap are still alive, so the
    // destructor can select the original bitmap back.
    SelectedObject selected(dc.get(), bitmap.get());
    EXPECT_EQ(selected.previous(), original);
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), bitmap.get());
  }
  EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), original);
}

TEST(SurfaceTest, MakesA32BitSurfaceAndReleasesItInOrder) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // GDI+ is started by hand and shut down only after the surface's scope has closed, so the
  // surface's Graphics is gone before GDI+ shuts down.
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  {
    Surface surface;
    ASSERT_TRUE(MakeSurface(surface, nullptr, 10, 6, true));
    EXPECT_EQ(surface.width(), 10);
    EXPECT_EQ(surface.height(), 6);
    ASSERT_NE(surface.graphics(), nullptr);
    DIBSECTION dib{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section, so a full-size result proves the
    // bitmap is one.
    ASSERT_EQ(::GetObjectW(surface.bitmap(), sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(dib.dsBmih.biHeight, 6) << "bottom-up";
    EXPECT_EQ(::GetCurrentObject(surface.dc(), OBJ_BITMAP), surface.bitmap());
    Gdiplus::SmoothingMode smoothing{};
    gp::GdipGetSmoothingMode(surface.graphics(), &smoothing);
    EXPECT_EQ(smoothing, Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::TextRenderingHint hint{};
    gp::GdipGetTextRenderingHint(surface.graphics(), &hint);
    EXPECT_EQ(hint, Gdiplus::TextRenderingHintAntiAliasGridFit);

    // Row 0 is the top: a pixel set through GDI at (2, 1) shows at Row(1)[2].
    ::SetPixelV(surface.dc(), 2, 1, RGB(10, 20, 30));
    ::GdiFlush();
    // GdiFlush makes the batched SetPixelV reach the bits before they are read; RGB(10, 20, 30)
    // reads back as 0x0A141E once alpha is masked.
    EXPECT_EQ(surface.Pixel(2, 1) & 0xFFFFFF, 0x0A141Eu);

    // Making it anew at another size replaces everything.
    const HBITMAP old = surface.bitmap();
    ASSERT_TRUE(MakeSurface(surface, nullptr, 3, 3));
    EXPECT_NE(surface.bitmap(), old);
    // The call with true got a Graphics; this call leaves the last argument at its default and
    // gets none.
    EXPECT_EQ(surface.graphics(), nullptr);
    ReleaseSurface(surface);
    EXPECT_FALSE(surface);
  }
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace
}  // namespace tandrel

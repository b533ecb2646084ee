// The 32-bit drawing surface: one DIB section, its DC and GDI+ graphics.
#include "dui/core/surface.h"

#include "dui/core/handles.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(SurfaceTest, MakesA32BitSurfaceAndReleasesItInOrder) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  const GdiplusToken started(token);
  {
    Surface surface;
    ASSERT_TRUE(MakeSurface(surface, nullptr, 10, 6, true));
    EXPECT_EQ(surface.width(), 10);
    EXPECT_EQ(surface.height(), 6);
    ASSERT_NE(surface.graphics(), nullptr);
    DIBSECTION dib{};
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
    EXPECT_EQ(surface.Pixel(2, 1) & 0xFFFFFF, 0x0A141Eu);

    // Making it anew at another size replaces everything.
    const HBITMAP old = surface.bitmap();
    ASSERT_TRUE(MakeSurface(surface, nullptr, 3, 3));
    EXPECT_NE(surface.bitmap(), old);
    EXPECT_EQ(surface.graphics(), nullptr);
    ReleaseSurface(surface);
    EXPECT_FALSE(surface);
  }
}

}  // namespace
}  // namespace tandrel

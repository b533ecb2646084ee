// The test machine itself: the code page and fonts the toolkit's tests rely on.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

namespace {

TEST(TestEnvironment, AnsiCodePageIs936) {
  // Nothing in the program relies on this, but tests that print GBK do.
  EXPECT_EQ(GetACP(), 936u);
}

TEST(TestEnvironment, ToolkitFontFacesResolve) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  for (const wchar_t* face : {L"\u5fae\u8f6f\u96c5\u9ed1", L"Microsoft YaHei", L"\u5b8b\u4f53", L"SimSun"}) {
    Gdiplus::GpFontFamily* family = nullptr;
    EXPECT_EQ(Gdiplus::DllExports::GdipCreateFontFamilyFromName(face, nullptr, &family), Gdiplus::Ok)
        << "face not installed or substituted";
    if (family) Gdiplus::DllExports::GdipDeleteFontFamily(family);
  }
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace

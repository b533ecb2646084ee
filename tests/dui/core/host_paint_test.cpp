#include <atomic>
#include <cstdlib>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dui/core/drawing.h"
#include "dui/core/handles.h"
#include "dui/core/host.h"
#include "dui/core/scratch_surface.h"
#include "dui/core/window_effects.h"
#include "tests/dui/core/probe_control.h"
#include "tests/support/host_probe.h"

namespace tandrel::testing {
namespace {

using testsupport::HostProbe;

constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kBlue = 0xFF0000FF;

// Channels of a pixel within a tolerance of what blending may round.
MATCHER_P4(Pixel, a, r, g, b, "") {
  const std::uint32_t p = arg;
  const bool matches = std::abs(Alpha(p) - a) <= 3 && std::abs(Red(p) - r) <= 3 &&
                    std::abs(Green(p) - g) <= 3 && std::abs(Blue(p) - b) <= 3;
  if (!matches) *result_listener << "pixel 0x" << std::hex << p;
  return matches;
}

class HostPaintTest : public HostFixture {
 protected:
  std::uint32_t At(int x, int y) const { return HostProbe(host).ComposedPixel(x, y); }
  void ComposeAll() { host.Compose(Rect{0, 0, 200, 150}, true); }
};

TEST_F(HostPaintTest, SkinIsRestoredUnderADirtyRectangle) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  ComposeAll();
  EXPECT_THAT(At(20, 20), Pixel(255, 255, 0, 0));
  EXPECT_THAT(At(60, 20), Pixel(255, 0, 255, 0));
  a->Visible(0);
  Pump();  // the posted repaint of the control's rectangle
  EXPECT_THAT(At(20, 20), Pixel(255, 0, 255, 0));
  EXPECT_EQ(HostProbe(host).BackgroundPixel(20, 20), kBackground);
}

TEST_F(HostPaintTest, ControlAtHalfAlphaAndDimmedDisabledControls) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  a->Alpha(128);
  Pump();
  EXPECT_THAT(At(20, 20), Pixel(255, 128, 127, 0));
  a->Alpha(255);
  a->Disabled(1);  // answers EXM_QUERYDIMMED with -1: half its alpha
  Pump();
  EXPECT_THAT(At(20, 20), Pixel(255, 128, 127, 0));
  a->answer = [](UINT code, WPARAM, LPARAM) -> LRESULT { return code == EXM_QUERYDIMMED ? 0 : -1; };
  ComposeAll();
  EXPECT_THAT(At(20, 20), Pixel(255, 255, 0, 0));
}

TEST_F(HostPaintTest, ChildrenAreClippedToTheirParent) {
  auto parent = Make("p", Rect{10, 10, 40, 40});
  parent->fill = kBlue;
  parent->Repaint();
  auto child = Make("c", Rect{30, 30, 40, 40}, parent.get());
  ComposeAll();
  EXPECT_THAT(At(20, 20), Pixel(255, 0, 0, 255));
  EXPECT_THAT(At(40, 40), Pixel(255, 255, 0, 0));
  EXPECT_THAT(At(60, 60), Pixel(255, 0, 255, 0));  // child, outside its parent: not drawn
  EXPECT_THAT(At(49, 45), Pixel(255, 255, 0, 0));
  EXPECT_THAT(At(50, 45), Pixel(255, 0, 255, 0));
}

TEST_F(HostPaintTest, RectangleQueuedDuringAFlushJoinsIt) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  auto b = Make("b", Rect{100, 10, 40, 40});
  ComposeAll();
  a->Disabled(1);
  Pump();
  // b changes its image without a repaint; a asks for b's area while a flush composes a.
  gdip::Clear(b->Graphics(), kBlue);
  bool asked = false;
  std::uint32_t duringFlush = 0;
  bool idleDuringFlush = true;
  a->answer = [&](UINT code, WPARAM, LPARAM) -> LRESULT {
    if (code == EXM_QUERYDIMMED && !asked) {
      asked = true;
      host.RedrawRect(b->Bounds(), 0);
      duringFlush = At(110, 20);
      idleDuringFlush = !HostProbe(host).Flushing();
      // Default processing on the flushing thread itself must not wait for the flush.
      SendMessageW(window.hwnd(), WM_NULL, 0, 0);
    }
    return -1;
  };
  host.RedrawRect(a->Bounds(), 0);
  ASSERT_TRUE(asked);
  EXPECT_FALSE(idleDuringFlush);
  EXPECT_THAT(duringFlush, Pixel(255, 255, 0, 0));  // not composed inside the request
  EXPECT_THAT(At(110, 20), Pixel(255, 0, 0, 255));   // but by the running flush
  EXPECT_FALSE(HostProbe(host).Flushing());
  EXPECT_EQ(HostProbe(host).Pending(), 0u);
}

TEST_F(HostPaintTest, QueueModesAppendComposeAtOnceOrGoFirst) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  ComposeAll();
  gdip::Clear(a->Graphics(), kBlue);
  host.RedrawRect(Rect{10, 10, 40, 40}, 1);  // at once
  EXPECT_THAT(At(20, 20), Pixel(255, 0, 0, 255));
  gdip::Clear(a->Graphics(), kRed);
  host.SetSuspended(true);
  host.RedrawRect(Rect{10, 10, 40, 40}, 0);  // consumed without effect while suspended
  host.SetSuspended(false);
  EXPECT_THAT(At(20, 20), Pixel(255, 0, 0, 255));
  EXPECT_EQ(HostProbe(host).Pending(), 0u);
  host.RedrawRect(Rect{10, 10, 40, 40}, 2);
  EXPECT_THAT(At(20, 20), Pixel(255, 255, 0, 0));
}

// A move while the host stays suspended returns at once, from the window's
// thread and from another one alike; the host composes the old and the new
// rectangle when it resumes.
TEST_F(HostPaintTest, MoveWhileSuspendedReturnsAndIsComposedOnResume) {
  for (bool fromWorker : {false, true}) {
    auto a = Make("a", Rect{10, 10, 40, 40});
    ComposeAll();
    host.SetSuspended(true);
    std::atomic<bool> moved{false};
    std::thread mover;
    if (fromWorker) {
      mover = std::thread([&] {
        a->Move(100.0f, 60.0f);
        moved = true;
      });
    } else {
      a->Move(100.0f, 60.0f);
      moved = true;
    }
    EXPECT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return moved.load(); }, 3000))
        << (fromWorker ? "worker" : "window thread");
    EXPECT_THAT(At(20, 20), Pixel(255, 255, 0, 0));  // nothing composed while suspended
    host.SetSuspended(false);
    if (mover.joinable()) mover.join();
    EXPECT_THAT(At(20, 20), Pixel(255, 0, 255, 0));
    EXPECT_THAT(At(110, 70), Pixel(255, 255, 0, 0));
    a->Destroy();
    Pump();
  }
}

// Holds nest: the skin rebuild's own hold ends inside the caller's, which
// keeps the host suspended (no press is taken); the move refused meanwhile is
// composed when the caller lets go.
TEST_F(HostPaintTest, CallersSuspensionOutlastsTheToolkitsOwnHolds) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  ComposeAll();
  host.SetSuspended(true);
  a->Move(100.0f, 60.0f);
  host.RebuildSkin(std::nullopt, std::nullopt, 2, true);
  EXPECT_TRUE(host.Suspended());
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(110, 70));
  EXPECT_FALSE(host.Pressing());
  gdip::Clear(a->Graphics(), kBlue);  // what the deferred composition must pick up
  host.SetSuspended(false);
  EXPECT_FALSE(host.Suspended());
  EXPECT_THAT(At(20, 20), Pixel(255, 0, 255, 0));
  EXPECT_THAT(At(110, 70), Pixel(255, 0, 0, 255));
}

TEST(SuspensionTest, ResumesOnceWhenTheLastHoldEnds) {
  Suspension suspension;
  int resumed = 0;
  suspension.OnResume([&] { ++resumed; });
  {
    const SuspendScope outer(suspension);
    {
      const SuspendScope inner(suspension);
    }
    EXPECT_TRUE(suspension.Active());
    EXPECT_EQ(resumed, 0);
  }
  EXPECT_FALSE(suspension.Active());
  EXPECT_EQ(resumed, 1);
}

// Default transition frames: the snapshot (blue, old) and the image (red,
// new) at frame 1 of 4 of a 40 x 40 control at (40, 40): offset 10.
TEST_F(HostPaintTest, DefaultTransitionFrames) {
  auto a = Make("a", Rect{40, 40, 40, 40});
  a->fill = kBlue;
  a->Repaint();
  a->TakeSnapshot(Rect{0, 0, 40, 40});
  a->fill = kRed;
  a->Repaint();
  a->FrameCount(4, 1000);
  const struct {
    int kind;
    int oldX, oldY;  // a point showing the snapshot
    int newX, newY;  // a point showing the image
  } cases[] = {
      {1, 60, 55, 60, 45},  // slide down: old from y 50, new above it
      {2, 60, 65, 60, 75},  // slide up: old up to y 70, new from y 70
      {3, 55, 60, 45, 60},  // slide right
      {4, 65, 60, 75, 60},  // slide left
  };
  for (const auto& c : cases) {
    a->TransitionKind(c.kind);
    a->SetCurrentFrame(1);
    ASSERT_TRUE(a->TransitionRunning());
    ComposeAll();
    EXPECT_THAT(At(c.oldX, c.oldY), Pixel(255, 0, 0, 255)) << "kind " << c.kind;
    EXPECT_THAT(At(c.newX, c.newY), Pixel(255, 255, 0, 0)) << "kind " << c.kind;
  }
  // Cross-fade: a quarter of the way from blue to red.
  a->TransitionKind(0);
  a->SetCurrentFrame(1);
  ComposeAll();
  EXPECT_THAT(At(60, 60), Pixel(255, 63, 0, 192));
  a->SetCurrentFrame(4);  // done: the image alone
  ComposeAll();
  EXPECT_THAT(At(60, 60), Pixel(255, 255, 0, 0));
}

TEST_F(HostPaintTest, ClassMayDrawItsOwnTransitionFrame) {
  auto a = Make("a", Rect{40, 40, 40, 40});
  a->FrameCount(4, 1000);
  a->SetCurrentFrame(2);
  TransitionInfo seen{};
  a->answer = [&](UINT code, WPARAM, LPARAM lparam) -> LRESULT {
    if (code != EXM_DRAWTRANSITION) return -1;
    seen = *reinterpret_cast<TransitionInfo*>(lparam);
    return 1;  // drawn: nothing else is
  };
  host.Compose(Rect{50, 50, 10, 10}, false);
  EXPECT_EQ(seen.memoryDc, host.MemoryDc());
  EXPECT_EQ(seen.image, a->Image());
  EXPECT_EQ(seen.x, 40.0f);
  EXPECT_EQ(seen.clipLeft, 50.0f);
  EXPECT_THAT(At(55, 55), Pixel(255, 0, 255, 0));
}

TEST_F(HostPaintTest, TransitionTicksToItsEnd) {
  auto a = Make("a", Rect{40, 40, 40, 40});
  a->FrameCount(3, 10);
  a->TakeSnapshot(Rect{0, 0, 40, 40});
  a->answer = [&](UINT code, WPARAM, LPARAM) -> LRESULT {
    if (code == EXM_TRANSITIONEND) a->FrameCount(0);
    return -1;
  };
  a->StartTransition();
  EXPECT_TRUE(a->Got(EXM_TRANSITIONSTART));
  EXPECT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return a->Got(EXM_TRANSITIONEND); }));
  EXPECT_EQ(a->CurrentFrame(), 0);
  EXPECT_EQ(a->Snapshot(), nullptr);
  EXPECT_FALSE(a->TransitionRunning());
}

// A layered window with the rounded frame and the drawn shadow.
class LayeredSkinTest : public HostFixture {
 protected:
  AttachOptions Options() override {
    AttachOptions options;
    options.background = 0x000000;
    options.style = CaptionStyle::kNone;
    options.alpha = 255;
    options.dragAnywhere = 0;
    options.resizable = 0;
    return options;
  }
  void SetUp() override {
    ASSERT_TRUE(StartToolkit());
    host.ShadowColor(0x0000FF);  // red as a COLORREF
    ASSERT_TRUE(host.AttachWindow(window.hwnd(), Options()));
  }
};

TEST_F(LayeredSkinTest, FrameOutlinesAndShadowAtExactPixels) {
  const int y = 75;
  // Shadow rings outside the frame: shadow colour at alphas 45, 25, 10, 5.
  EXPECT_THAT(HostProbe(host).ComposedPixel(5, y), Pixel(45, 45, 0, 0));
  EXPECT_THAT(HostProbe(host).ComposedPixel(4, y), Pixel(25, 25, 0, 0));
  EXPECT_THAT(HostProbe(host).ComposedPixel(3, y), Pixel(10, 10, 0, 0));
  EXPECT_THAT(HostProbe(host).ComposedPixel(2, y), Pixel(5, 5, 0, 0));
  EXPECT_EQ(HostProbe(host).ComposedPixel(1, y), 0u);
  // First outline: 0x606060 at 204 over black; second: white at 102.
  EXPECT_THAT(HostProbe(host).ComposedPixel(6, y), Pixel(254, 77, 77, 77));
  EXPECT_THAT(HostProbe(host).ComposedPixel(7, y), Pixel(254, 102, 102, 102));
  EXPECT_THAT(HostProbe(host).ComposedPixel(100, y), Pixel(254, 0, 0, 0));
  // The right side mirrors it: the outline's right edge is x + width - 1.
  EXPECT_THAT(HostProbe(host).ComposedPixel(193, y), Pixel(254, 77, 77, 77));
  EXPECT_THAT(HostProbe(host).ComposedPixel(194, y), Pixel(45, 45, 0, 0));
  // The saved skin is the same image.
  EXPECT_EQ(HostProbe(host).BackgroundPixel(6, y), HostProbe(host).ComposedPixel(6, y));
  EXPECT_EQ(GetWindowLongW(window.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, WS_EX_LAYERED);
}

TEST_F(LayeredSkinTest, ControlsNeverDrawOverTheFrame) {
  auto a = Make("a", Rect{0, 0, 60, 60});
  host.Compose(Rect{0, 0, 60, 60}, false);
  EXPECT_THAT(HostProbe(host).ComposedPixel(30, 30), Pixel(255, 255, 0, 0));
  EXPECT_THAT(HostProbe(host).ComposedPixel(6, 30), Pixel(254, 77, 77, 77));
  EXPECT_THAT(HostProbe(host).ComposedPixel(3, 30), Pixel(10, 10, 0, 0));
}

TEST_F(LayeredSkinTest, SkinCrossFadeTakesFiveTicksAndIgnoresTheMouse) {
  auto a = Make("a", Rect{20, 20, 40, 40});
  const int before = HostProbe(host).PushCount();
  host.RebuildSkin(std::nullopt, 0xFFFFFF, 1, true);
  EXPECT_TRUE(host.Suspended());
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(30, 30));
  EXPECT_FALSE(host.Pressing());
  EXPECT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return !host.Suspended(); }));
  EXPECT_EQ(HostProbe(host).FadeAlpha(), 255);
  EXPECT_EQ(HostProbe(host).PushCount() - before, 6);  // the old image under each of 5 blends, then the new one
  EXPECT_THAT(HostProbe(host).ComposedPixel(100, 100), Pixel(254, 254, 254, 254));
  EXPECT_THAT(HostProbe(host).ComposedPixel(30, 30), Pixel(255, 255, 0, 0));
}

TEST_F(HostPaintTest, ResizingRemakesTheImagesAndRecomposes) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  int calls = 0;
  SIZE reported{};
  host.SetSizeCallback([&](HWND, int w, int h) {
    ++calls;
    reported = SIZE{w, h};
  });
  SetWindowPos(window.hwnd(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(reported.cx, 300);
  EXPECT_EQ(host.DeviceWidth(), 300);
  EXPECT_EQ(host.DeviceHeight(), 200);
  EXPECT_THAT(At(290, 190), Pixel(255, 0, 255, 0));
  EXPECT_THAT(At(20, 20), Pixel(255, 255, 0, 0));
  // The same size again changes nothing.
  SendMessageW(window.hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
  EXPECT_EQ(calls, 1);
}

TEST_F(HostPaintTest, ScratchSurfaceOnlyGrows) {
  const SIZE start = ScratchSize();
  EXPECT_GE(start.cx, 200);  // grown to this host's window
  GrowScratchSurface(start.cx + 50, 10);
  EXPECT_EQ(ScratchSize().cx, start.cx + 50);
  EXPECT_EQ(ScratchSize().cy, start.cy);
  GrowScratchSurface(20, 20);
  EXPECT_EQ(ScratchSize().cx, start.cx + 50);
  EXPECT_NE(ScratchGraphics(), nullptr);
}

TEST_F(HostPaintTest, OrdinaryWindowGetsNoRegionWithoutFrame) {
  const GdiRegion region(CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(GetWindowRgn(window.hwnd(), region.get()), ERROR);
  EXPECT_EQ(GetWindowLongW(window.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

// A host of its own on a hidden window of the size, without caption, with the
// default rounded frame; layered at the alpha when one is given.
class OwnHostTest : public ::testing::Test {
 protected:
  OwnHostTest(int width, int height, std::optional<int> alpha) : window(width, height), alpha_(alpha) {}
  void SetUp() override {
    ASSERT_TRUE(StartToolkit());
    AttachOptions options;
    options.style = CaptionStyle::kNone;
    options.background = 0x000000;
    options.alpha = alpha_;
    ASSERT_TRUE(host.AttachWindow(window.hwnd(), options));
  }
  testsupport::HeadlessWindow window;
  ExHost host;

 private:
  std::optional<int> alpha_;
};

class HostFrameTest : public OwnHostTest {
 protected:
  HostFrameTest() : OwnHostTest(200, 150, std::nullopt) {}
};

TEST_F(HostFrameTest, OrdinaryWindowWithAFrameIsCutToItsRegion) {
  const GdiRegion region(CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(GetWindowRgn(window.hwnd(), region.get()), ERROR);
  RECT box{};
  GetRgnBox(region.get(), &box);
  EXPECT_EQ(box.left, 6);
  EXPECT_EQ(box.top, 6);
  EXPECT_EQ(box.right, 194);  // CreateRoundRectRgn(6, 6, w - 5, h - 5): right and bottom excluded
  EXPECT_EQ(box.bottom, 144);
  // Never layered outside an effect; an effect makes it layered only meanwhile.
  EXPECT_EQ(GetWindowLongW(window.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  const int before = HostProbe(host).PushCount();
  host.ShowWindowEffect(WindowOpenEffect::kFade, 0);
  EXPECT_EQ(HostProbe(host).PushCount() - before, 1 + kShowSteps + 1);
  EXPECT_EQ(GetWindowLongW(window.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_TRUE(IsWindowVisible(window.hwnd()));
  EXPECT_FALSE(host.Suspended());
}

// Live GDI objects of this process. Wine counts none through GetGuiResources;
// there the process's own GDI handle table (PEB GdiSharedHandleTable, 24-byte
// entries with the type at byte 14, the owner at byte 8 left 0) is counted.
DWORD GdiObjectCount() {
  const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (counted != 0) return counted;
  // ProcessBasicInformation: the PEB's address follows the (padded) exit status.
  using QueryProcess = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  struct {
    void* exitStatus;
    const BYTE* peb;
    ULONG_PTR rest[4];
  } basic{};
  void* entry = reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess"));
  const auto query = reinterpret_cast<QueryProcess>(entry);
  if (query == nullptr || query(GetCurrentProcess(), 0, &basic, sizeof basic, nullptr) != 0) return 0;
  const BYTE* peb = basic.peb;
  const BYTE* table = *reinterpret_cast<const BYTE* const*>(peb + 0xF8);
  if (table == nullptr) return 0;
  DWORD live = 0;
  for (std::size_t i = 0; i < 0x10000; ++i) {
    const BYTE* entry = table + i * 24;
    if (entry[14] != 0) ++live;
  }
  return live;
}

// Every resize rebuilds the skin with its rounded frame regions: none may stay behind.
TEST_F(HostFrameTest, AThousandResizesLeaveNoGdiObjectBehind) {
  auto resize = [&](int width) {
    SetWindowPos(window.hwnd(), nullptr, 0, 0, width, 150,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  resize(201);
  resize(200);
  ASSERT_EQ(host.DeviceWidth(), 200);
  const DWORD before = GdiObjectCount();
  ASSERT_GT(before, 0u) << "the system counts no GDI objects";
  for (int i = 1; i <= 1000; ++i) resize(200 + i % 2);
  EXPECT_EQ(host.DeviceWidth(), 200);
  EXPECT_LE(GdiObjectCount(), before + 4) << "before: " << before;
}

// Hiding or destroying a shown window takes Wine about two seconds: the
// effects share one window.
class WindowEffectTest : public OwnHostTest {
 protected:
  WindowEffectTest() : OwnHostTest(120, 90, 255) {}
};

TEST_F(WindowEffectTest, EffectsPushTheirStepCounts) {
  host.ShowWindowEffect(WindowOpenEffect::kPlain);
  EXPECT_TRUE(IsWindowVisible(window.hwnd()));
  using Open = WindowOpenEffect;
  for (Open kind : {Open::kFade, Open::kWipeLeft, Open::kWipeRight, Open::kWipeTop, Open::kZoom, Open{9}}) {
    const int before = HostProbe(host).PushCount();
    host.ShowWindowEffect(kind, 10);
    // A transparent start, ten steps, the whole image, and the closing presentation.
    EXPECT_EQ(HostProbe(host).PushCount() - before, 1 + kShowSteps + 1 + 1) << "opening kind " << static_cast<int>(kind);
    EXPECT_FALSE(host.Suspended());
  }
  using Close = WindowCloseEffect;
  for (Close kind : {Close::kFade, Close::kShrink, Close::kToRight, Close::kToLeft, Close::kToBottom, Close::kZoom,
                     Close{9}}) {
    host.CloseEffect(kind);
    const int before = HostProbe(host).PushCount();
    host.PlayCloseEffect();
    // The image first, the steps, then a transparent image.
    EXPECT_EQ(HostProbe(host).PushCount() - before, 1 + CloseSteps(kind) + 1) << "closing kind " << static_cast<int>(kind);
    EXPECT_FALSE(host.Suspended());
  }
  host.CloseEffect(WindowCloseEffect::kNone);
  const int before = HostProbe(host).PushCount();
  host.PlayCloseEffect();
  EXPECT_EQ(HostProbe(host).PushCount(), before);
}

TEST_F(WindowEffectTest, CloseMessagePlaysTheEffectThenHides) {
  host.ShowWindowEffect(WindowOpenEffect::kPlain);
  host.CloseEffect(WindowCloseEffect::kFade);
  const int before = HostProbe(host).PushCount();
  bool visibleAtDestroy = true;
  host.SetMessageHook([&](HWND w, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_DESTROY) visibleAtDestroy = IsWindowVisible(w) != FALSE;
    return -1;
  });
  SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(HostProbe(host).PushCount() - before, 1 + CloseSteps(WindowCloseEffect::kFade) + 1);
  EXPECT_FALSE(visibleAtDestroy);
  EXPECT_EQ(host.Window(), nullptr);  // destroyed and detached
}

}  // namespace
}  // namespace tandrel::testing

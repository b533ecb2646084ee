// Cost of host painting, each against a baseline measured in the same run:
//   recomposing a 20 x 20 dirty rectangle in a host with 1000 controls of
//   which one overlaps it / the same in a host with that one control
//   (target: at most 1.5);
//   presenting the whole layered window / a bare UpdateLayeredWindow of a
//   surface of the same size.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bench/bench_harness.h"
#include "bench/side_by_side.h"
#include "dui/core/control.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/surface.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace {

using namespace tandrel;

// A plain control: a filled image, no answers.
class Block : public ExControl {
 public:
  LRESULT HandleEvent(const ControlEvent& event) override {
    const UINT code = event.code;
    if (code == WM_PAINT && Graphics() != nullptr) gdip::Clear(Graphics(), 0xFF3366CC);
    return -1;
  }
};

using tandrel::bench::SecondsPerCall;

struct Scene {
  OwnedWindow window;
  ExHost host;
  std::vector<std::unique_ptr<Block>> blocks;

  Scene(int controls, std::optional<int> alpha) {
    window = bench::MakeCarryingWindow(L"TandrelBenchHost");
    AttachOptions options;
    options.style = CaptionStyle::kNone;
    options.background = 0x808080;
    options.alpha = alpha;
    host.AttachWindow(window.get(), options);
    // The one control over the dirty rectangle.
    blocks.push_back(std::make_unique<Block>());
    blocks.back()->Attach(window.get(), {.bounds = Rect{50, 50, 30, 30}, .kind = ControlKind::kButton});
    // The others elsewhere, on top of it in drawing order.
    for (int i = 1; i < controls; ++i) {
      blocks.push_back(std::make_unique<Block>());
      const auto x = static_cast<float>(150 + (i % 40) * 6);
      const auto y = static_cast<float>(100 + (i / 40) * 8);
      blocks.back()->Attach(window.get(), {.bounds = Rect{x, y, 5, 6}, .kind = ControlKind::kButton});
    }
  }
  ~Scene() {
    blocks.clear();
    window.reset();
  }
};

}  // namespace

int main() {
  if (!StartToolkit()) {
    std::fprintf(stderr, "toolkit start failed\n");
    return 1;
  }
  const Rect dirty{55, 55, 20, 20};
  {
    Scene one(1, std::nullopt);
    Scene many(1000, std::nullopt);
    const auto [crowded, single] = SecondsPerCall([&] { many.host.Compose(dirty, false); },
                                                  [&] { one.host.Compose(dirty, false); }, 15);
    std::printf("compose_dirty_1000_vs_1_controls ratio %.3f\n", crowded / single);
  }
  {
    Scene layered(1, 255);
    Surface surface;
    MakeSurface(surface, layered.host.WindowDc(), layered.host.DeviceWidth(), layered.host.DeviceHeight());
    const SIZE size{layered.host.DeviceWidth(), layered.host.DeviceHeight()};
    const auto [present, bare] =
        SecondsPerCall([&] { layered.host.Present(); },
                       [&] { PushLayered(layered.window.get(), surface.dc(), size); }, 15);
    std::printf("present_window_vs_bare_update_layered ratio %.3f\n", present / bare);
  }
  return 0;
}

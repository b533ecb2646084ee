// The control gallery: one hidden host window with every control class in
// its typical looks, composed once and saved as a PNG for a person to look at.
//
//   tandrel_gallery.exe [output.png [menu.png]]    (default: gallery.png)
//
// With a second name it also opens a popup menu with its submenu over the
// window and saves the two popups as they stand on the screen.
//
// Each control class has one Add... function, in a file of its own, that
// places its samples in a section of the window; a new class adds its
// function to kSections.
#include "tools/gallery/gallery.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace tandrel::gallery {
namespace {

// Drawing order is creation order: frames first, then what sits in them.
using Section = void (*)(Gallery&);
constexpr Section kSections[] = {AddGroupBoxes, AddLabels,         AddButtons,   AddScrollBars,
                                 AddPictures,   AddCaptionButtons, AddListViews, AddEdits};

bool AnyTransitionRunning(const Gallery& g) {
  for (const auto& control : g.controls) {
    if (control->TransitionRunning()) return true;
  }
  return false;
}

int Run(const std::wstring& output, const std::wstring& menuOutput) {
  if (!StartToolkit()) {
    std::fprintf(stderr, "gallery: the toolkit did not start\n");
    return 1;
  }
  // The sections lay out in logical units: the window gets the screen's pixels for them.
  const DpiScale scale = ScaleForWindow(nullptr);
  OwnedWindow window(CreateWindowExW(0, kToolkitClassName, L"Tandrel gallery", WS_POPUP, 0, 0,
                                     scale.ToDevice(kWindowWidth), scale.ToDevice(kWindowHeight),
                                     nullptr, nullptr, ToolkitInstance(), nullptr));
  if (!window) {
    std::fprintf(stderr, "gallery: no window\n");
    return 1;
  }
  ExHost host;
  AttachOptions options;
  options.skin = SkinBytes();
  options.style = CaptionStyle::kNone;
  options.dragAnywhere = 0;
  options.resizable = 0;
  options.frameEdge = 0;
  if (!host.AttachWindow(window.get(), options)) {
    std::fprintf(stderr, "gallery: the host did not attach\n");
    return 1;
  }
  Gallery gallery;
  gallery.window = window.get();
  gallery.host = &host;
  for (Section section : kSections) section(gallery);
  // Let posted repaints and running fades finish.
  PumpUntil([&] { return !AnyTransitionRunning(gallery); }, 5000);
  ProcessPendingMessages();
  const bool saved = SaveComposed(host, output);
  if (!menuOutput.empty()) {
    if (SaveMenu(window.get(), menuOutput)) {
      std::printf("gallery: saved %ls\n", menuOutput.c_str());
    } else {
      std::fprintf(stderr, "gallery: could not save %ls\n", menuOutput.c_str());
    }
  }
  gallery.controls.clear();
  host.Detach(window.get());
  if (!saved) {
    std::fprintf(stderr, "gallery: could not save %ls\n", output.c_str());
    return 1;
  }
  std::printf("gallery: saved %ls\n", output.c_str());
  return 0;
}

}  // namespace
}  // namespace tandrel::gallery

int main() {
  // The wide command line: the output path may be any name.
  const std::vector<std::wstring> args = tandrel::CommandLineArguments();
  const std::wstring output = args.size() > 1 ? args[1] : L"gallery.png";
  const std::wstring menuOutput = args.size() > 2 ? args[2] : std::wstring();
  return tandrel::gallery::Run(output, menuOutput);
}

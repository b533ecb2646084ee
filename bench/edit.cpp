// Cost of the edit box with a long text, each against the same work on a
// short text measured in the same run:
//   one keystroke at the end (a typed character, then Backspace, so the text
//   keeps its size) in a 10^6-byte, 20 000-line text / in a 10^3-byte text
//   (target: at most 3);
//   one paint of the box scrolled to the end, at each size (target: at most 1.5).
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_harness.h"
#include "bench/side_by_side.h"
#include "app/keyword_box.h"
#include "dui/controls/edit/edit.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace {

using namespace tandrel;
using tandrel::bench::SecondsPerCall;

OwnedWindow MakeWindow() { return bench::MakeCarryingWindow(L"TandrelBenchEdit"); }

// Keyword lines of 50 bytes (48 and CR LF) up to the size.
std::string Keywords(std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line = "keyword line " + std::to_string(i) + " ";
    line.resize(48, 'k');
    text += line + "\r\n";
  }
  return text;
}

// The main window's keyword box, focused, with the text and the caret at its end.
struct Box {
  OwnedWindow window = MakeWindow();
  ExHost host;
  ExEdit edit;

  explicit Box(const std::string& text) {
    AttachOptions options;
    options.style = CaptionStyle::kNone;
    options.background = 0x808080;
    host.AttachWindow(window.get(), options);
    edit.Create(window.get(), 272, 54, 130, 108, KeywordBoxOptions());
    host.FocusControl(&edit, false);
    edit.Text(text, 1);
  }
  ~Box() { window.reset(); }

  void Keystroke() {
    DispatchEvent(&edit, WM_CHAR, 'x', 1);
    DispatchEvent(&edit, WM_KEYDOWN, VK_BACK, 1);
  }
};

}  // namespace

int main() {
  if (!StartToolkit()) {
    std::fprintf(stderr, "toolkit start failed\n");
    return 1;
  }
  Box small(Keywords(20));     // 10^3 bytes
  Box large(Keywords(20000));  // 10^6 bytes
  if (large.edit.Buffer().Length() != 1000000 || small.edit.Buffer().Length() != 1000) {
    std::fprintf(stderr, "unexpected text sizes\n");
    return 1;
  }
  DispatchEvent(&large.edit, WM_CHAR, 'x', 1);
  if (large.edit.Buffer().Length() != 1000001) {
    std::fprintf(stderr, "a typed character did not arrive\n");
    return 1;
  }
  DispatchEvent(&large.edit, WM_KEYDOWN, VK_BACK, 1);
  const auto [typeLarge, typeSmall] =
      SecondsPerCall([&] { large.Keystroke(); }, [&] { small.Keystroke(); });
  std::printf("# keystroke: %.1f us in 1 MB, %.1f us in 1 KB\n", typeLarge * 1e6, typeSmall * 1e6);
  std::printf("edit_keystroke_at_end_1MB_vs_1KB ratio %.3f\n", typeLarge / typeSmall);
  const auto [paintLarge, paintSmall] =
      SecondsPerCall([&] { large.edit.Paint(); }, [&] { small.edit.Paint(); });
  std::printf("# paint: %.1f us in 1 MB, %.1f us in 1 KB\n", paintLarge * 1e6, paintSmall * 1e6);
  std::printf("edit_paint_1MB_vs_1KB ratio %.3f\n", paintLarge / paintSmall);
  if (large.edit.Buffer().Length() != 1000000) {
    std::fprintf(stderr, "the keystrokes changed the text's size\n");
    return 1;
  }
  return 0;
}

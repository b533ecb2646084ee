// Buttons in each state, with the focus mark, disabled, and the image layouts.
#include "tools/gallery/gallery.h"

#include <cstdint>
#include <vector>

#include "dui/controls/button.h"

namespace tandrel::gallery {

void AddButtons(Gallery& g) {
  struct Sample {
    const char* text;
    int state;
    bool rounded;
  };
  const Sample samples[] = {{"Normal", kButtonNormal, true},   {"Hot", kButtonHot, true},
                            {"Pressed", kButtonPressed, true}, {"Focused", kButtonFocused, true},
                            {"Inactive", kButtonInactive, true}, {"Square", kButtonNormal, false}};
  // Samples go left to right in 110-wide cells 116 apart, wrapping when x passes 300: x runs 22,
  // 138, 254, then 370 wraps back to 22 with y 260, so the six samples fill two rows of three.
  int x = 22;
  int y = 228;
  for (const Sample& s : samples) {
    ButtonOptions options;
    options.text = s.text;
    options.rounded = s.rounded;
    auto& button = g.Make<ExButton>();
    button.Create(g.window, x, y, 110, 26, options);
    // The state comes from the table, so each sample shows the look its text names, with no mouse
    // input or focus needed.
    button.Paint(s.state);
    x += 116;
    if (x > 300) x = 22, y += 32;
  }

  ButtonOptions start;
  start.text = "\xBF\xAA\xCA\xBC\xB2\xC9\xBC\xAF(&S)";  // "开始采集(&S)"
  // This row sits at y 296, under the two sample rows; the disabled button follows in the next
  // cell at x 138.
  auto& keyed = g.Make<ExButton>();
  keyed.Create(g.window, 22, 296, 110, 26, start);
  g.host->FocusControl(&keyed, true);  // the dashed focus mark

  ButtonOptions disabled;
  disabled.text = "\xCD\xA3\xD6\xB9\xB2\xC9\xBC\xAF";  // "停止采集"
  auto& off = g.Make<ExButton>();
  off.Create(g.window, 138, 296, 110, 26, disabled);
  off.Disabled(1);

  // The picture is encoded once, and the same bytes are handed to all five layout buttons.
  const std::vector<std::uint8_t> icon = IconBytes();
  struct Layout {
    const char* text;
    int kind;
    int x, y, w, h;
  };
  // The positions continue the grid: Left fills the third cell of the y 296 row. Above and Top are
  // 44 high to leave room for the picture over the text.
  const Layout layouts[] = {{"Left", kImageLeftOfText, 254, 296, 110, 26},
                            {"Right", kImageRightOfText, 22, 328, 110, 26},
                            {"Edge", kImageAtLeftEdge, 138, 328, 110, 26},
                            {"Above", kImageAboveText, 254, 328, 110, 44},
                            {"Top", kImageAtTop, 22, 360, 110, 44}};
  for (const Layout& l : layouts) {
    ButtonOptions options;
    options.text = l.text;
    auto& button = g.Make<ExButton>();
    button.Create(g.window, l.x, l.y, l.w, l.h, options);
    button.ImageGap(4);
    button.Image(icon);
    button.ImageLayout(l.kind);
  }

  ButtonOptions dark;
  dark.text = "Auto contrast";
  dark.effect = kEffectSoftHalo;
  auto& contrast = g.Make<ExButton>();
  // At x 392 to 504 this button sits on the skin's dark band (x 380 to 521), so automatic contrast
  // has a dark background to work against.
  contrast.Create(g.window, 392, 226, 112, 28, dark);
  contrast.AutoContrast(true);
  contrast.TextColor(0xFE000000);
  ButtonOptions halo;
  halo.text = "Halo";
  halo.effect = kEffectSharpHalo;
  halo.textColor = 0xFEFFFFFF;
  // No reference is kept, since nothing is set after Create; this button sits at 138, 360, beside
  // Top.
  g.Make<ExButton>().Create(g.window, 138, 360, 110, 44, halo);
}

}  // namespace tandrel::gallery

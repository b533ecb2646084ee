// Labels: fonts, frames, alignment, wrapping, trimming, halos and automatic contrast.
#include "tools/gallery/gallery.h"

#include "dui/controls/label.h"

namespace tandrel::gallery {

// Each label is set up in its own LabelOptions and then created from it with Create, on the
// reference that g.Make<ExLabel>() yields. The four numbers after the window are consistent with
// left, top, width and height; for example, the controls on one row share a top such as 60.
void AddLabels(Gallery& g) {
  LabelOptions title;
  title.text = "Tandrel \xB1\xEA\xCC\xE2";  // "标题"
  title.fontName = kYaHei;
  title.fontSize = 14;
  // The halo colour is left at its default here. Only the sharp-halo label sets effectColor.
  title.effect = kEffectSoftHalo;
  g.Make<ExLabel>().Create(g.window, 22, 30, 200, 26, title);

  LabelOptions gradient;
  gradient.text = "Gradient, single frame, centred";
  gradient.backColor1 = 0xFFFFFFFF;
  gradient.backColor2 = 0xFFB9D3EE;
  gradient.backMode = 1;
  gradient.border = kFrameSingle;
  gradient.align = 1;
  g.Make<ExLabel>().Create(g.window, 22, 60, 220, 24, gradient);

  LabelOptions raised;
  raised.text = "Raised, bottom";
  raised.backMode = -1;
  raised.border = kFrameRaised;
  raised.align = 2;
  // The reference is kept in a named variable because VAlign has to be called on the label after
  // Create has run.
  auto& bottom = g.Make<ExLabel>();
  bottom.Create(g.window, 250, 60, 112, 30, raised);
  bottom.VAlign(2);

  LabelOptions wrapped;
  wrapped.text =
      "Multi-line text wraps over the whole label and a partly visible last line "
      "is still drawn. \xD4\xCB\xD0\xD0\xD7\xB4\xCC\xAC\xA3\xBA";  // "运行状态："
  // Without multiLine the text below would be held to a single line, the same as the other labels.
  wrapped.multiLine = true;
  wrapped.border = kFrameSunken;
  wrapped.backMode = -1;
  g.Make<ExLabel>().Create(g.window, 22, 90, 220, 50, wrapped);

  LabelOptions trimmed;
  trimmed.text = "Ellipsis trimming cuts a long text like this one";
  // Trimming needs a text that is longer than the label's 112 width, as this one is.
  trimmed.trimming = 3;
  trimmed.backMode = -1;
  trimmed.border = kFrameDashed;
  g.Make<ExLabel>().Create(g.window, 250, 96, 112, 22, trimmed);

  LabelOptions coloured;
  coloured.text = "Bold italic, sharp halo";
  coloured.textColor = 0xFEC03020;
  coloured.fontStyle = kFontBold | kFontItalic;
  coloured.effect = kEffectSharpHalo;
  // An explicit halo colour goes with the sharp halo, whose alpha here is 0xC0.
  coloured.effectColor = 0xC0FFFFFF;
  g.Make<ExLabel>().Create(g.window, 22, 146, 220, 22, coloured);

  LabelOptions status;
  status.text = "\xD4\xCB\xD0\xD0\xD7\xB4\xCC\xAC\xA3\xBA";  // "运行状态："
  status.fontName = kYaHei;
  g.Make<ExLabel>().Create(g.window, 22, 172, 220, 20, status);

  // The same text with automatic contrast, over the light and the dark part.
  LabelOptions contrast;
  contrast.text = "Auto contrast";
  contrast.autoContrast = true;
  contrast.effect = kEffectSoftHalo;
  contrast.fontSize = 14;
  // One options object goes to both Create calls. The two labels therefore differ only in their
  // place: 250,140 and 392,190.
  g.Make<ExLabel>().Create(g.window, 250, 140, 112, 24, contrast);
  g.Make<ExLabel>().Create(g.window, 392, 190, 112, 24, contrast);
}

}  // namespace tandrel::gallery

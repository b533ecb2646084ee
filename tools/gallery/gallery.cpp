// The control gallery: one hidden host window with every control class in
// its typical looks, composed once and saved as a PNG for a person to look at.
//
//   tandrel_gallery.exe [output.png [menu.png]]    (default: gallery.png)
//
// With a second name it also opens a popup menu with its submenu over the
// window and saves the two popups as they stand on the screen.
//
// Each control class has one Add... function that places its samples in a
// section of the window; a new class adds its function to kSections.
#include <windows.h>
#include <gdiplus.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/command_line.h"
#include "dui/controls/button.h"
#include "dui/controls/caption_button.h"
#include "dui/controls/edit.h"
#include "dui/controls/group_box.h"
#include "dui/controls/label.h"
#include "dui/controls/list_view.h"
#include "dui/controls/menu_item.h"
#include "dui/controls/paint_routines.h"
#include "dui/controls/picture_box.h"
#include "dui/controls/scrollbar.h"
#include "dui/core/drawing.h"
#include "dui/core/host.h"
#include "dui/core/menu.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace tandrel::gallery {
namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 700;

// "微软雅黑" in GBK.
constexpr char kYaHei[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";

struct Gallery {
  HWND window = nullptr;
  ExHost* host = nullptr;
  // Image lists outlive the controls that draw them.
  std::vector<std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, decltype(&ImageList_Destroy)>>
      imageLists;
  std::vector<std::unique_ptr<ExControl>> controls;

  // A control that lives as long as the gallery.
  template <class T>
  T& Make() {
    controls.push_back(std::make_unique<T>());
    return static_cast<T&>(*controls.back());
  }
};

// ---- images ----

const CLSID* PngEncoder() {
  static std::vector<std::uint8_t> buffer;
  static const CLSID* found = []() -> const CLSID* {
    UINT count = 0, size = 0;
    gp::GdipGetImageEncodersSize(&count, &size);
    buffer.resize(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (gp::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) return nullptr;
    for (UINT i = 0; i < count; ++i) {
      if (std::wstring_view(codecs[i].MimeType) == L"image/png") return &codecs[i].Clsid;
    }
    return nullptr;
  }();
  return found;
}

std::vector<std::uint8_t> PngBytes(Gdiplus::GpImage* image) {
  const CLSID* png = PngEncoder();
  ComPtr<IStream> stream;
  if (png == nullptr || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
      gp::GdipSaveImageToStream(image, stream.get(), png, nullptr) != Gdiplus::Ok) {
    return {};
  }
  HGLOBAL block = nullptr;
  STATSTG stat{};
  if (FAILED(GetHGlobalFromStream(stream.get(), &block)) ||
      FAILED(stream->Stat(&stat, STATFLAG_NONAME))) {
    return {};
  }
  LockedGlobal locked(block);
  const auto* data = static_cast<const std::uint8_t*>(locked.data());
  if (data == nullptr) return {};
  return std::vector<std::uint8_t>(data, data + stat.cbSize.QuadPart);
}

// A light skin with a dark band on the right, so that automatic contrast
// and halos show on both.
std::vector<std::uint8_t> SkinBytes() {
  BitmapHandle skin = gdip::CreateBitmap(kWindowWidth, kWindowHeight);
  GraphicsHandle graphics = gdip::GraphicsOnImage(skin.get());
  FillGradient(graphics.get(), Rect{0, 0, kWindowWidth + 1.0f, kWindowHeight + 1.0f}, 0xFFF4F7FB,
               0xFFD8E2EE, Gdiplus::LinearGradientModeVertical);
  FillGradient(graphics.get(), Rect{380, 0, 140 + 1.0f, kWindowHeight + 1.0f},
               0xFF2B3A4F, 0xFF1B2533, Gdiplus::LinearGradientModeVertical);
  graphics.reset();
  return PngBytes(skin.get());
}

// A 16 x 16 picture for the buttons: a green disc with a white tick.
std::vector<std::uint8_t> IconBytes() {
  BitmapHandle icon = gdip::CreateBitmap(16, 16);
  GraphicsHandle graphics = gdip::GraphicsOnImage(icon.get());
  gdip::SetDefaultQuality(graphics.get());
  SolidBrushHandle green = gdip::CreateSolidBrush(0xFF2E9E4F);
  gp::GdipFillEllipse(graphics.get(), green.get(), 0.5f, 0.5f, 14.5f, 14.5f);
  PenHandle white = MakePen(0xFFFFFFFF, 2.0f);
  const Gdiplus::PointF tick[] = {{4, 8}, {7, 11}, {12, 5}};
  gp::GdipDrawLines(graphics.get(), white.get(), tick, 3);
  graphics.reset();
  return PngBytes(icon.get());
}

// A 12 x 12 rounded tile for the nine-part grid: blue rim, pale inside.
std::vector<std::uint8_t> TileBytes() {
  BitmapHandle tile = gdip::CreateBitmap(12, 12);
  GraphicsHandle graphics = gdip::GraphicsOnImage(tile.get());
  gdip::SetDefaultQuality(graphics.get());
  PathHandle path = RoundedPath(Rect{0, 0, 12, 12}, 6);
  SolidBrushHandle fill = gdip::CreateSolidBrush(0xFFE3EEFA);
  gdip::FillPath(graphics.get(), fill.get(), path.get());
  DrawRoundedOutline(graphics.get(), Rect{0, 0, 12, 12}, 6, 0xFF3A6EA5);
  graphics.reset();
  return PngBytes(tile.get());
}

// ---- sections, one per control class ----

void AddGroupBoxes(Gallery& g) {
  GroupBoxOptions labels;
  labels.title = "ExLabel";
  g.Make<ExGroupBox>().Create(g.window, 12, 10, 360, 190, labels);

  GroupBoxOptions buttons;
  buttons.title = "ExButton";
  buttons.titleAlign = 1;
  g.Make<ExGroupBox>().Create(g.window, 12, 206, 360, 222, buttons);

  GroupBoxOptions dark;
  dark.title = "ExGroupBox";
  dark.titleColor = 0xFEFFFFFF;
  dark.titleAlign = 2;
  dark.backColor = 0x30FFFFFF;
  dark.border = 0x90FFFFFF;
  dark.effect = kEffectSharpHalo;
  dark.rounded = 7;
  g.Make<ExGroupBox>().Create(g.window, 388, 10, 120, 100, dark);

  GroupBoxOptions framed;
  framed.title = "Sunken";
  framed.titleColor = 0xFEFFFFFF;
  framed.border = kFrameSunken;
  framed.rounded = 0;
  g.Make<ExGroupBox>().Create(g.window, 388, 118, 120, 60, framed);
}

void AddLabels(Gallery& g) {
  LabelOptions title;
  title.text = "Tandrel \xB1\xEA\xCC\xE2";  // "标题"
  title.fontName = kYaHei;
  // Wine measures a line of 15 pixels and up as 0 high within a layout of
  // the font's height, which misplaces the line; 14 is measured right.
  title.fontSize = 14;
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
  auto& bottom = g.Make<ExLabel>();
  bottom.Create(g.window, 250, 60, 112, 30, raised);
  bottom.VAlign(2);

  LabelOptions wrapped;
  wrapped.text =
      "Multi-line text wraps over the whole label and a partly visible last line "
      "is still drawn. \xD4\xCB\xD0\xD0\xD7\xB4\xCC\xAC\xA3\xBA";  // "运行状态："
  wrapped.multiLine = true;
  wrapped.border = kFrameSunken;
  wrapped.backMode = -1;
  g.Make<ExLabel>().Create(g.window, 22, 90, 220, 50, wrapped);

  LabelOptions trimmed;
  trimmed.text = "Ellipsis trimming cuts a long text like this one";
  trimmed.trimming = 3;
  trimmed.backMode = -1;
  trimmed.border = kFrameDashed;
  g.Make<ExLabel>().Create(g.window, 250, 96, 112, 22, trimmed);

  LabelOptions coloured;
  coloured.text = "Bold italic, sharp halo";
  coloured.textColor = 0xFEC03020;
  coloured.fontStyle = kFontBold | kFontItalic;
  coloured.effect = kEffectSharpHalo;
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
  g.Make<ExLabel>().Create(g.window, 250, 140, 112, 24, contrast);
  g.Make<ExLabel>().Create(g.window, 392, 190, 112, 24, contrast);
}

void AddButtons(Gallery& g) {
  struct Sample {
    const char* text;
    int state;
    bool rounded;
  };
  const Sample samples[] = {{"Normal", kButtonNormal, true},   {"Hot", kButtonHot, true},
                            {"Pressed", kButtonPressed, true}, {"Focused", kButtonFocused, true},
                            {"Inactive", kButtonInactive, true}, {"Square", kButtonNormal, false}};
  int x = 22;
  int y = 228;
  for (const Sample& s : samples) {
    ButtonOptions options;
    options.text = s.text;
    options.rounded = s.rounded;
    auto& button = g.Make<ExButton>();
    button.Create(g.window, x, y, 110, 26, options);
    button.Paint(s.state);
    x += 116;
    if (x > 300) x = 22, y += 32;
  }

  ButtonOptions start;
  start.text = "\xBF\xAA\xCA\xBC\xB2\xC9\xBC\xAF(&S)";  // "开始采集(&S)"
  auto& keyed = g.Make<ExButton>();
  keyed.Create(g.window, 22, 296, 110, 26, start);
  g.host->FocusControl(&keyed, true);  // the dashed focus mark

  ButtonOptions disabled;
  disabled.text = "\xCD\xA3\xD6\xB9\xB2\xC9\xBC\xAF";  // "停止采集"
  auto& off = g.Make<ExButton>();
  off.Create(g.window, 138, 296, 110, 26, disabled);
  off.Disabled(1);

  const std::vector<std::uint8_t> icon = IconBytes();
  struct Layout {
    const char* text;
    int kind;
    int x, y, w, h;
  };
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
  contrast.Create(g.window, 392, 226, 112, 28, dark);
  contrast.AutoContrast(true);
  contrast.TextColor(0xFE000000);
  ButtonOptions halo;
  halo.text = "Halo";
  halo.effect = kEffectSharpHalo;
  halo.textColor = 0xFEFFFFFF;
  g.Make<ExButton>().Create(g.window, 138, 360, 110, 44, halo);
}

// A client point packed like a mouse event's lparam.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

void AddScrollBars(Gallery& g) {
  GroupBoxOptions frame;
  frame.title = "ExScrollBar";
  g.Make<ExGroupBox>().Create(g.window, 12, 440, 200, 110, frame);

  // Idle: only a faint thumb. Hovered: arrows, track and a darker thumb.
  ScrollBarOptions horizontal;
  horizontal.maximum = 100;
  g.Make<ExScrollBar>().Create(g.window, 22, 466, 116, 10, horizontal);
  horizontal.position = 40;
  auto& hovered = g.Make<ExScrollBar>();
  hovered.Create(g.window, 22, 486, 116, 10, horizontal);
  hovered.Paint(kScrollPaintHover, 0, At(120, 491));  // over the track
  horizontal.position = 100;
  horizontal.maximum = 400;
  auto& arrow = g.Make<ExScrollBar>();
  arrow.Create(g.window, 22, 506, 116, 10, horizontal);
  arrow.Paint(kScrollPaintHover, 0, At(25, 511));  // over the first arrow
  horizontal.compactWhenIdle = 0;
  horizontal.maximum = 0;  // no range: no thumb
  g.Make<ExScrollBar>().Create(g.window, 22, 526, 116, 10, horizontal);

  ScrollBarOptions vertical;
  vertical.orientation = kScrollVertical;
  vertical.maximum = 60;
  g.Make<ExScrollBar>().Create(g.window, 152, 462, 10, 80, vertical);
  vertical.position = 30;
  auto& thumb = g.Make<ExScrollBar>();
  thumb.Create(g.window, 170, 462, 10, 80, vertical);
  thumb.Paint(kScrollPaintHover, 0, At(175, 500));  // over the thumb
  auto& down = g.Make<ExScrollBar>();
  down.Create(g.window, 188, 462, 10, 80, vertical);
  down.Paint(kScrollPaintHover, 0, At(193, 538));  // over the second arrow
}

void AddPictures(Gallery& g) {
  GroupBoxOptions frame;
  frame.title = "ExPicture";
  g.Make<ExGroupBox>().Create(g.window, 218, 440, 154, 110, frame);

  // The window icon from its handle, stretched to 32 x 32.
  HICON icon = LoadIconW(ToolkitInstance(), MAKEINTRESOURCEW(kWindowIconResource));
  g.Make<ExPicture>().CreateFromIcon(g.window, 228, 462, 32, 32, icon);

  const std::vector<std::uint8_t> tick = IconBytes();
  PictureOptions natural;
  natural.drawMode = kPictureNatural;
  natural.border = kFrameSingle;
  g.Make<ExPicture>().Create(g.window, 268, 462, 32, 32, tick, natural);
  PictureOptions centred;
  centred.drawMode = kPictureCentred;
  centred.background = 0xFFFFF2C8;
  centred.border = kFrameSunken;
  g.Make<ExPicture>().Create(g.window, 308, 462, 32, 32, tick, centred);
  PictureOptions stretched;
  stretched.border = 0x60000000;
  g.Make<ExPicture>().Create(g.window, 228, 502, 40, 40, tick, stretched);

  PictureOptions grid;
  grid.drawMode = kPictureNineGrid;
  grid.grid = RECT{5, 5, 7, 7};
  g.Make<ExPicture>().Create(g.window, 276, 502, 88, 40, TileBytes(), grid);
}

void AddCaptionButtons(Gallery& g) {
  GroupBoxOptions frame;
  frame.title = "ExCaptionButton";
  frame.titleColor = 0xFEFFFFFF;
  frame.border = 0x90FFFFFF;
  g.Make<ExGroupBox>().Create(g.window, 388, 440, 120, 110, frame);

  // One row per look: normal, hot, pressed.
  const int looks[] = {kCaptionNormal, kCaptionHot, kCaptionPressed};
  int y = 462;
  for (int look : looks) {
    int x = 396;
    for (int id : {256, 16, 4}) {
      const int width = id == 4 ? kCloseButtonWidth : kCaptionButtonWidth;
      auto& button = g.Make<ExCaptionButton>();
      button.Create(g.window, x, y, width, kCaptionButtonHeight, id);
      button.Paint(look, true);
      x += width;
    }
    y += 26;
  }
}

void AddListViews(Gallery& g) {
  GroupBoxOptions frame;
  frame.title = "ExListView";
  g.Make<ExGroupBox>().Create(g.window, 528, 10, 262, 540, frame);

  // The results list: numbered titles, several selected, one hot, scrolled.
  ListViewOptions results;
  results.singleSelection = 0;
  results.selectedBackColor = ArgbFromRgb(0xFF8800, 50);
  results.fontName = kYaHei;
  auto& list = g.Make<ExListView>();
  list.Create(g.window, 534, 30, 250, 200, results);
  NewColumn id;
  id.title = "ID";
  id.width = 45;
  list.InsertColumn(id);
  NewColumn title;
  title.title = "\xCE\xCA\xCC\xE2\xB1\xEA\xCC\xE2\xC1\xD0\xB1\xED";  // "问题标题列表"
  title.width = 196;
  title.alignment = 1;
  list.InsertColumn(title);
  const char* titles[] = {
      "\xBB\xAA\xCE\xAA\xCA\xD6\xBB\xFA\xD4\xF5\xC3\xB4\xD1\xF9",  // "华为手机怎么样"
      "How do I reset a router?",
      "\xB2\xE2\xCA\xD4\xD2\xBB\xCF\xC2\xB3\xA4\xB1\xEA\xCC\xE2\xB1\xBB\xBD\xD8\xB6\xCF\xB5\xC4"
      "\xD0\xA7\xB9\xFB\xBA\xCD\xCA\xA1\xC2\xD4\xBA\xC5",  // a long title, cut
  };
  for (int i = 1; i <= 14; ++i) {
    const int row = list.InsertRow();
    list.SetCellText(row, 1, std::to_string(i));
    list.SetCellText(row, 2, titles[i % 3]);
  }
  list.SetScrollY(30);
  list.Select(3);
  list.Select(4);
  list.Select(6);
  list.RowState(8, kRowHot);
  list.Repaint();

  // The keyword caption: a rowless list whose second column title is the caption.
  ListViewOptions caption;
  caption.selectedBackColor = ArgbFromRgb(0xFF8800, 50);
  caption.fontName = kYaHei;
  auto& keyword = g.Make<ExListView>();
  keyword.Create(g.window, 534, 238, 130, 25, caption);
  NewColumn empty;
  empty.width = 0;
  keyword.InsertColumn(empty);
  NewColumn words;
  words.title = "\xC9\xE8\xD6\xC3\xB9\xD8\xBC\xFC\xB4\xCA(\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6)";  // "设置关键词(一行一个)"
  words.width = 126;
  words.alignment = 1;
  keyword.InsertColumn(words);

  // The status frame: rowless and headerless.
  ListViewOptions status;
  status.headerHidden = 1;
  status.gridLines = 0;
  status.fontName = kYaHei;
  auto& frameList = g.Make<ExListView>();
  frameList.Create(g.window, 534, 270, 250, 20, status);
  NewColumn one;
  one.width = 167;
  frameList.InsertColumn(one);

  // Check boxes, wide columns (a horizontal scrollbar) and the default colours.
  ListViewOptions checks;
  checks.checkBoxes = 1;
  checks.singleSelection = 0;
  auto& checked = g.Make<ExListView>();
  checked.Create(g.window, 534, 298, 250, 120, checks);
  const char* names[] = {"Name", "Size", "Kind"};
  for (const char* name : names) {
    NewColumn c;
    c.title = name;
    c.width = 100;
    checked.InsertColumn(c);
  }
  for (int i = 1; i <= 4; ++i) {
    NewRow r;
    r.text = "item " + std::to_string(i);
    const int row = checked.InsertRow(r);
    checked.SetCellText(row, 2, std::to_string(i * 1024));
    checked.SetCellText(row, 3, i % 2 != 0 ? "file" : "folder");
    checked.SetChecked(row, i % 2 != 0);
  }
  checked.SetRowColor(4, 0xFEC03020);
  checked.CurrentRow(2);

  // A one-column list without a header or grid.
  ListViewOptions single;
  single.view = kListSingleColumn;
  single.selectedBackColor = 0x503A6EA5;
  auto& plain = g.Make<ExListView>();
  plain.Create(g.window, 534, 426, 110, 116, single);
  NewColumn column;
  plain.InsertColumn(column);
  for (const char* text : {"First", "Second", "Third (current)", "Fourth"}) {
    NewRow r;
    r.text = text;
    plain.InsertRow(r);
  }
  plain.CurrentRow(3);

  // An icon grid with the window icon.
  g.imageLists.emplace_back(ImageList_Create(16, 16, ILC_COLOR32, 1, 1), &ImageList_Destroy);
  HIMAGELIST icons = g.imageLists.back().get();
  ImageList_AddIcon(icons, LoadIconW(ToolkitInstance(), MAKEINTRESOURCEW(kWindowIconResource)));
  ListViewOptions grid;
  grid.view = kListIconGrid;
  grid.selectedBackColor = 0x503A6EA5;
  auto& items = g.Make<ExListView>();
  items.Create(g.window, 650, 426, 134, 116, grid);
  items.SetImageLists(std::nullopt, std::nullopt, icons);
  NewColumn name;
  name.alignment = 1;
  items.InsertColumn(name);
  for (const char* text : {"One", "Two", "Three", "Four"}) {
    NewRow r;
    r.text = text;
    r.image = 0;
    items.InsertRow(r);
  }
  items.CurrentRow(2);
}

void AddEdits(Gallery& g) {
  GroupBoxOptions frame;
  frame.title = "ExEdit";
  g.Make<ExGroupBox>().Create(g.window, 12, 558, 496, 132, frame);

  // The keyword box: one keyword per line, long lines wrap, a selection
  // over two lines (Shift+Down from the middle of line 2).
  EditOptions keywords = KeywordBoxOptions();
  // "华为手机", "keyword two", "一个很长的关键词会在框内换行", "测试", ...
  keywords.text =
      "\xBB\xAA\xCE\xAA\xCA\xD6\xBB\xFA\r\nkeyword two\r\n"
      "\xD2\xBB\xB8\xF6\xBA\xDC\xB3\xA4\xB5\xC4\xB9\xD8\xBC\xFC\xB4\xCA\xBB\xE1\xD4\xDA"
      "\xBF\xF2\xC4\xDA\xBB\xBB\xD0\xD0\r\n\xB2\xE2\xCA\xD4\r\nlast line\r\nmore\r\nand more";
  auto& box = g.Make<ExEdit>();
  box.Create(g.window, 22, 578, 130, 104, keywords);
  box.HandleKey(VK_DOWN, 0, false);
  box.HandleKey(VK_RIGHT, 0, false);
  box.HandleKey(VK_RIGHT, 0, false);
  {
    BYTE keys[256];
    GetKeyboardState(keys);
    const BYTE shift = keys[VK_SHIFT];
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    box.HandleKey(VK_DOWN, 0, false);
    keys[VK_SHIFT] = shift;
    SetKeyboardState(keys);
  }

  EditOptions single;
  single.text = "single line";
  auto& line = g.Make<ExEdit>();
  line.Create(g.window, 164, 580, 150, 24, single);
  line.HandleKey('A', 0, true);

  EditOptions password;
  password.text = "secret";
  password.mode = kEditModePassword;
  g.Make<ExEdit>().Create(g.window, 164, 614, 150, 24, password);

  EditOptions decimal;
  decimal.text = "3.14/2";
  decimal.mode = kEditModeDecimal;
  decimal.backColor = 0xC0E8F0FF;
  decimal.borderColor = 0;
  g.Make<ExEdit>().Create(g.window, 164, 648, 150, 24, decimal);

  // Both bars: lines never wrap and scroll sideways.
  EditOptions wide;
  wide.multiLine = 1;
  wide.text = "a line far longer than the box is wide\r\nshort\r\n\r\nafter an empty line\r\n4\r\n5\r\n6";
  g.Make<ExEdit>().Create(g.window, 326, 578, 172, 104, wide);
}

// Drawing order is creation order: frames first, then what sits in them.
using Section = void (*)(Gallery&);
constexpr Section kSections[] = {AddGroupBoxes, AddLabels,         AddButtons,   AddScrollBars,
                                 AddPictures,   AddCaptionButtons, AddListViews, AddEdits};

// ---- the window and the picture ----

bool AnyTransitionRunning(const Gallery& g) {
  for (const auto& control : g.controls) {
    if (control->TransitionRunning()) return true;
  }
  return false;
}

// The host's composed image (premultiplied 0xAARRGGBB), top row first.
std::vector<std::uint32_t> ComposedPixels(ExHost& host) {
  host.Compose(Rect{0, 0, static_cast<float>(host.Width()), static_cast<float>(host.Height())},
               false);
  gp::GdipFlush(host.Graphics(), Gdiplus::FlushIntentionSync);
  GdiFlush();
  const int w = host.Width();
  const int h = host.Height();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(host.MemoryDc(), OBJ_BITMAP));
  if (GetDIBits(host.MemoryDc(), bitmap, 0, static_cast<UINT>(h), pixels.data(), &info,
                DIB_RGB_COLORS) == 0) {
    return {};
  }
  return pixels;
}

bool SavePixels(std::vector<std::uint32_t>& pixels, int w, int h, const std::wstring& path) {
  if (pixels.empty()) return false;
  BitmapHandle view;
  if (gp::GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppPARGB,
                                    reinterpret_cast<BYTE*>(pixels.data()),
                                    view.put()) != Gdiplus::Ok) {
    return false;
  }
  const CLSID* png = PngEncoder();
  return png != nullptr &&
         gp::GdipSaveImageToFile(view.get(), path.c_str(), png, nullptr) == Gdiplus::Ok;
}

bool SaveComposed(ExHost& host, const std::wstring& path) {
  std::vector<std::uint32_t> pixels = ComposedPixels(host);
  return SavePixels(pixels, host.Width(), host.Height(), path);
}

// ---- a menu chain: a root popup with its submenu open ----

struct MenuShot {
  ExMenu root;
  ExMenu sub;
  std::wstring path;
  std::vector<HWND> popups;
  int step = 0;
  bool saved = false;
};
MenuShot* menuShot = nullptr;

bool PopupShown(HWND popup) {
  ExHost* host = ExHost::FromWindow(popup);
  return IsWindow(popup) && IsWindowVisible(popup) && host != nullptr && !host->Suspended();
}

ExControl* PopupItem(HWND popup, int index) {
  ExControl* item = ExHost::FromWindow(popup)->FirstTopLevel();
  while (item != nullptr && index-- > 0) item = item->Next();
  return item;
}

// Posts the mouse onto an item (and a click when asked), with the cursor there.
void PointAt(HWND popup, int index, bool click) {
  ExControl* item = PopupItem(popup, index);
  if (item == nullptr) return;
  RECT window{};
  GetWindowRect(popup, &window);
  const Rect b = item->Bounds();
  const int x = static_cast<int>(b.x + b.width / 2);
  const int y = static_cast<int>(b.y + b.height / 2);
  SetCursorPos(window.left + x, window.top + y);
  PostMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  if (click) {
    PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(popup, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
}

// The popups over a plain backdrop, where they stand on the screen.
bool SaveChain(const std::vector<HWND>& popups, const std::wstring& path) {
  constexpr int kMargin = 12;
  RECT all{};
  for (HWND popup : popups) {
    RECT r{};
    GetWindowRect(popup, &r);
    UnionRect(&all, &all, &r);
  }
  const int w = all.right - all.left + 2 * kMargin;
  const int h = all.bottom - all.top + 2 * kMargin;
  std::vector<std::uint32_t> canvas(static_cast<std::size_t>(w) * h, 0xFFE4EAF1);
  for (HWND popup : popups) {
    ExHost& host = *ExHost::FromWindow(popup);
    const std::vector<std::uint32_t> pixels = ComposedPixels(host);
    RECT r{};
    GetWindowRect(popup, &r);
    for (int y = 0; y < host.Height() && !pixels.empty(); ++y) {
      for (int x = 0; x < host.Width(); ++x) {
        const std::uint32_t src = pixels[static_cast<std::size_t>(y) * host.Width() + x];
        std::uint32_t& dst = canvas[static_cast<std::size_t>(y + r.top - all.top + kMargin) * w +
                                    (x + r.left - all.left + kMargin)];
        // Source over, premultiplied, channel by channel.
        const std::uint32_t keep = 255 - (src >> 24);
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const std::uint32_t c = ((src >> shift) & 0xFF) + ((dst >> shift) & 0xFF) * keep / 255;
          out |= (c > 255 ? 255 : c) << shift;
        }
        dst = out;
      }
    }
  }
  return SavePixels(canvas, w, h, path);
}

// Steps through the chain from a thread timer inside the menus' loops.
void CALLBACK MenuStep(HWND, UINT, UINT_PTR, DWORD) {
  MenuShot* shot = menuShot;
  if (shot == nullptr || shot->popups.empty() || !PopupShown(shot->popups[0])) return;
  HWND root = shot->popups[0];
  switch (shot->step) {
    case 0:
      PointAt(root, 4, true);  // opens the submenu
      ++shot->step;
      break;
    case 1:
      if (shot->popups.size() < 2 || !PopupShown(shot->popups[1])) return;
      PointAt(shot->popups[1], 0, false);  // a highlighted entry
      ++shot->step;
      break;
    case 2:
      ++shot->step;  // let the highlight be painted
      break;
    default:
      shot->saved = SaveChain(shot->popups, shot->path);
      shot->popups.clear();
      PostMessageW(root, WM_CLOSE, 0, 0);
      break;
  }
}

bool SaveMenu(HWND owner, const std::wstring& path) {
  InstallMenuItems();
  MenuShot shot;
  shot.path = path;
  auto track = [&shot](HWND popup, bool) { shot.popups.push_back(popup); };
  shot.root.SetPopupCallback(track);
  shot.sub.SetPopupCallback(track);
  MenuItemOptions open;
  open.image = IconBytes();
  shot.root.AddItem("Open(&O)", open);
  MenuItemOptions ticked;
  ticked.state = kMenuItemTicked;
  shot.root.AddItem("Always on top(&T)", ticked);
  MenuItemOptions disabled;
  disabled.state = kMenuItemDisabled;
  shot.root.AddItem("Disabled", disabled);
  shot.root.AddItem("", MenuItemOptions::Separator());
  shot.root.AddItem("More(&M)", MenuItemOptions::Submenu(shot.sub));
  shot.sub.AddItem("\xB8\xB4\xD6\xC6(&C)", MenuItemOptions::Command(67));  // "复制(&C)"
  shot.sub.AddItem("Settings");
  menuShot = &shot;
  {
    const WindowTimer steps(nullptr, 0, 50, &MenuStep);
    shot.root.PopupAt(owner, 40, 40);
  }
  menuShot = nullptr;
  return shot.saved;
}

int Run(const std::wstring& output, const std::wstring& menuOutput) {
  if (!StartToolkit()) {
    std::fprintf(stderr, "gallery: the toolkit did not start\n");
    return 1;
  }
  OwnedWindow window(CreateWindowExW(0, kToolkitClassName, L"Tandrel gallery", WS_POPUP, 0, 0,
                                     kWindowWidth, kWindowHeight, nullptr, nullptr,
                                     ToolkitInstance(), nullptr));
  if (!window) {
    std::fprintf(stderr, "gallery: no window\n");
    return 1;
  }
  ExHost host;
  AttachOptions options;
  options.skin = SkinBytes();
  options.style = 0;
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

/*
 * Builds the settings window over the main window. Parts owns the host and every control, lays
 * them out from kFields, and fills them from a SettingsForm made of the settings in force. On OK
 * it reads the boxes back, checks them, writes the settings file in the program folder and passes
 * the applied settings to the saved handler. The owner stays disabled while the window is up;
 * closing enables it again and destroys the window, and the next Open builds fresh parts. Texts
 * are kept in UTF-16 and converted to GBK for the controls.
 */
#include "app/main_window_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/main_window_images.h"
#include "app/main_window_save_dialog.h"
#include "app/settings_form.h"
#include "app/settings_writer.h"
#include "app/window_font.h"
#include "tandrel_version.h"
#include "base/handles.h"
#include "base/text_conversion.h"
#include "dui/controls/access_key.h"
#include "dui/controls/button.h"
#include "dui/controls/check_box.h"
#include "dui/controls/edit/edit.h"
#include "dui/controls/group_box.h"
#include "dui/controls/label.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/events.h"
#include "dui/core/host.h"
#include "dui/core/toolkit_window.h"

namespace tandrel {
namespace {

constexpr Argb kTitleColor = 0xFAFFFFFF;
constexpr Argb kHintColor = 0x8C000000;
constexpr Argb kRefusalColor = 0xFFC62828;
constexpr Argb kSelectedBack = 0x320088FF;
// The skin is drawn for the main window's panels: this window lays its own
// over it, the frame's blue below and one white panel for the fields.
constexpr Argb kFrameColor = 0xFFDEE6EF;
constexpr Argb kPanelColor = 0xFFFBFCFE;
constexpr Argb kPanelBorder = 0x30000000;

// The footer's version line.
std::wstring FooterVersionText() { return L"Tandrel " + std::wstring(kTandrelVersion.begin(), kTandrelVersion.end()); }

// The texts of the window, in UTF-16 ("&" marks an access key).
constexpr wchar_t kTitle[] = L"\u8bbe\u7f6e";                                     // 设置
constexpr wchar_t kOkText[] = L"\u786e\u5b9a";                                    // 确定
constexpr wchar_t kCancelText[] = L"\u53d6\u6d88";                                // 取消
constexpr wchar_t kBrowseText[] = L"\u6d4f\u89c8\u2026(&B)";                      // 浏览…(B)
constexpr wchar_t kEncodingLabel[] = L"\u7f16\u7801(&E)";                         // 编码(E)
constexpr wchar_t kNewOnlyText[] = L"\u53ea\u5217\u51fa\u6587\u4ef6\u4e2d\u6ca1\u6709\u7684\u65b0\u6807\u9898(&O)";  // 只列出文件中没有的新标题(O)
constexpr wchar_t kGbkRow[] = L"GBK";
constexpr wchar_t kUtf8Row[] = L"UTF-8";

// One text field: its caption (with its access key), place and width.
struct FieldSpec {
  SettingsField field;
  const wchar_t* caption;
  // The edit box's width. Under 200, the field's note follows the box directly; otherwise the note
  // starts at kNoteLeft.
  int width;
};

// In the window's order, which is also the Tab order.
constexpr FieldSpec kFields[] = {
    {SettingsField::kAddress, L"\u641c\u7d22\u5730\u5740(&A)", 200},   // 搜索地址(A)
    {SettingsField::kPause, L"\u6bcf\u8bcd\u6682\u505c(&P)", 80},      // 每词暂停(P)
    {SettingsField::kRetries, L"\u91cd\u8bd5\u6b21\u6570(&R)", 80},    // 重试次数(R)
    {SettingsField::kParallel, L"\u540c\u65f6\u8bf7\u6c42(&N)", 80},   // 同时请求(N)
    {SettingsField::kProxy, L"\u4ee3\u7406(&X)", 200},                 // 代理(X)
    {SettingsField::kOutputFile, L"\u8f93\u51fa\u6587\u4ef6(&F)", 136},  // 输出文件(F)
};
constexpr std::size_t kFieldCount = std::size(kFields);

constexpr int kLeft = 16;
constexpr int kFieldLeft = 104;
constexpr int kFirstRow = 44;
// Rows are 30 units apart from 44, so the six fields sit at 44, 74, 104, 134, 164 and 194, and the
// encoding list at 224.
constexpr int kRowStep = 30;
constexpr int kRowHeight = 22;
constexpr int kNoteLeft = 310;

// RowTop(6) is 224, where the encoding row starts; kPanelBottom adds 80 for the list and the check
// box, giving 304.
int RowTop(std::size_t row) { return kFirstRow + static_cast<int>(row) * kRowStep; }
// Below the check box under the encoding list.
constexpr int kPanelBottom = kFirstRow + 6 * kRowStep + 80;

// The caption without its access key's mark, as screen readers name the field.
std::wstring Plain(std::wstring_view caption) {
  std::wstring out(caption);
  // Cuts everything from the first "(&": "Name(&N)" becomes "Name", and a caption without one
  // comes back whole.
  if (const std::size_t open = out.find(L"(&"); open != std::wstring::npos) out.erase(open);
  return out;
}

// The caption as shown: the key in brackets, its mark dropped.
std::wstring Shown(std::wstring_view caption) {
  std::wstring out(caption);
  // Drops only the first "&": "Name(&N)" becomes "Name(N)".
  if (const std::size_t mark = out.find(L'&'); mark != std::wstring::npos) out.erase(mark, 1);
  return out;
}

// The controls take GBK text, so every UTF-16 text of the window passes through here.
std::string Gbk(std::wstring_view text) { return WideToGbk(text); }


}  // namespace

struct SettingsWindow::Parts {
  // form is built last from the members settings and programDirectory, which are already set
  // because members initialise in declaration order and form is declared after them.
  Parts(HWND ownerWindow, AppSettings current, std::wstring directory, SavedHandler savedHandler)
      : owner(ownerWindow),
        settings(std::move(current)),
        programDirectory(std::move(directory)),
        saved(std::move(savedHandler)),
        form(FormOfSettings(settings, programDirectory)) {}

  // The main window: disabled while this one is open, enabled again on WM_CLOSE and WM_DESTROY.
  HWND owner;
  AppSettings settings;
  std::wstring programDirectory;
  SavedHandler saved;
  // The values as shown. ReadForm starts from them, and Browse replaces outputFile.
  SettingsForm form;
  std::string shownFile;  // the file as the box got it: a path GBK cannot hold is kept whole while unchanged

  // Null until Create; owned holds it from then on.
  HWND window = nullptr;
  ExHost host;
  // Spans the whole window while Construct builds the controls, and is hidden once the settings
  // are shown.
  ExGroupBox cover;
  ExLabel titleLabel;
  ExLabel frame;
  ExLabel panel;
  std::array<ExLabel, kFieldCount> captions;
  std::array<ExEdit, kFieldCount> boxes;
  std::array<ExLabel, kFieldCount> notes;  // the range, or why a value is refused
  ExButton browseButton;
  ExLabel encodingCaption;
  ExListView encodingList;
  ExCheckBox newOnlyBox;
  ExLabel saveNote;
  ExLabel versionLabel;
  ExButton okButton;
  ExButton cancelButton;

  bool Create();
  // Construct's steps, in the order the controls stack.
  void Construct();
  void MakeFrame();
  void MakeFields();
  void MakeEncodingAndNewOnly();
  void MakeFooter();
  void ShowSettingsInForce();
  void Bind();
  [[nodiscard]] std::size_t IndexOf(SettingsField field) const;
  void ShowNotes(const std::vector<FieldRefusal>& refusals);
  SettingsForm ReadForm();
  void Save();
  void Browse();
  void Close();
  LRESULT Hook(UINT message, WPARAM wparam, LPARAM lparam);

  // Last, so the window goes before the controls drawn in it.
  OwnedWindow owned;
};

std::size_t SettingsWindow::Parts::IndexOf(SettingsField field) const {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (kFields[i].field == field) return i;
  }
  // A field not found in kFields maps to the first row.
  return 0;
}

bool SettingsWindow::Parts::Create() {
  ToolkitWindowOptions native;
  native.width = kSettingsWindowWidth;
  native.height = kSettingsWindowHeight;
  native.style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU;
  // Centred over the main window.
  RECT ownerRect{};
  // Only when the owner has a host and its rectangle can be read; otherwise x and y keep the
  // options' defaults.
  if (const ExHost* ownerHost = ExHost::FromWindow(owner); ownerHost != nullptr && GetWindowRect(owner, &ownerRect)) {
    // The window's size is logical and is scaled to the owner's DPI, so the centre is worked out
    // in device pixels. For example, an owner spanning 100 to 900 with a 400-pixel-wide window
    // gives x = (100 + 900 - 400) / 2 = 300.
    const int width = ownerHost->Scale().ToDevice(kSettingsWindowWidth);
    const int height = ownerHost->Scale().ToDevice(kSettingsWindowHeight);
    // A negative result is clamped to 0.
    native.x = std::max(0, static_cast<int>((ownerRect.left + ownerRect.right - width) / 2));
    native.y = std::max(0, static_cast<int>((ownerRect.top + ownerRect.bottom - height) / 2));
  }
  window = CreateToolkitWindow(owner, kTitle, native);
  if (window == nullptr) return false;
  // Held from here on, so if Create fails later the window still goes when Open drops the parts.
  owned.reset(window);
  Construct();
  Bind();
  // Success also needs a host attached to the new window.
  return ExHost::FromWindow(window) != nullptr;
}

void SettingsWindow::Parts::Construct() {
  host.AttachWindow(window, SkinnedWindowOptions(CaptionStyle::kClose));
  // The cover takes the host's logical size, rounded to whole units.
  cover.Create(window, 0, 0, static_cast<int>(std::lround(host.LogicalWidth())),
               static_cast<int>(std::lround(host.LogicalHeight())));
  MakeFrame();
  MakeFields();
  MakeEncodingAndNewOnly();
  MakeFooter();
  ShowSettingsInForce();
  cover.Visible(0);
}

// The title, and the frame and panel the fields sit on.
void SettingsWindow::Parts::MakeFrame() {
  LabelOptions title;
  title.text = Gbk(kTitle);
  title.fontName = WindowFontName();
  title.effect = kEffectSoftHalo;
  title.textColor = kTitleColor;
  titleLabel.Create(window, 14, 8, 300, 20, title);

  LabelOptions frameOptions;
  frameOptions.backColor1 = frameOptions.backColor2 = kFrameColor;
  // The frame fills the window below the 30-unit title strip, one unit in from each side. The
  // panel starts 6 units lower and 8 units in, and ends at kPanelBottom.
  frame.Create(window, 1, 30, kSettingsWindowWidth - 2, kSettingsWindowHeight - 31, frameOptions);
  LabelOptions panelOptions;
  panelOptions.backColor1 = panelOptions.backColor2 = kPanelColor;
  panelOptions.border = kPanelBorder;
  panel.Create(window, 8, 36, kSettingsWindowWidth - 16, kPanelBottom - 36, panelOptions);
}

// A caption, an edit box and its range note for each field; the file's Browse button.
void SettingsWindow::Parts::MakeFields() {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const FieldSpec& spec = kFields[i];
    const int top = RowTop(i);
    LabelOptions caption;
    caption.text = Gbk(Shown(spec.caption));
    caption.fontName = WindowFontName();
    // Captions sit 3 units below their boxes' tops and end 4 units before kFieldLeft.
    captions[i].Create(window, kLeft, top + 3, kFieldLeft - kLeft - 4, kRowHeight - 4, caption);

    EditOptions box;
    box.fontName = WindowFontName();
    boxes[i].Create(window, kFieldLeft, top, spec.width, kRowHeight, box);
    boxes[i].AccessibleName(Gbk(Plain(spec.caption)));

    LabelOptions note;
    note.text = Gbk(FieldRangeText(spec.field));
    note.fontName = WindowFontName();
    note.textColor = kHintColor;
    // For example, an 80-wide box puts its note at 104 + 80 + 8 = 192, while a 200-wide box uses
    // the shared column at 310.
    const int noteLeft = spec.width < 200 ? kFieldLeft + spec.width + 8 : kNoteLeft;
    // Every note ends 12 units short of the window's right edge.
    notes[i].Create(window, noteLeft, top + 3, kSettingsWindowWidth - 12 - noteLeft, kRowHeight - 4, note);
  }
  const std::size_t fileRow = IndexOf(SettingsField::kOutputFile);
  ButtonOptions browse;
  browse.text = Gbk(kBrowseText);
  browse.fontName = WindowFontName();
  // Browse sits 4 units right of the 136-wide file box, at 104 + 136 + 4 = 244, and reaches one
  // unit above and below the box.
  browseButton.Create(window, kFieldLeft + kFields[fileRow].width + 4, RowTop(fileRow) - 1, 62, kRowHeight + 2, browse);
  browseButton.AccessibleName(Gbk(Plain(kBrowseText)));
  // The file's note goes past the button.
  notes[fileRow].Move(static_cast<float>(kNoteLeft), std::nullopt,
                      static_cast<float>(kSettingsWindowWidth - 12 - kNoteLeft));
}

void SettingsWindow::Parts::MakeEncodingAndNewOnly() {
  // The row after the last field: RowTop(6) = 224.
  const int encodingTop = RowTop(kFieldCount);
  LabelOptions encoding;
  encoding.text = Gbk(Shown(kEncodingLabel));
  encoding.fontName = WindowFontName();
  encodingCaption.Create(window, kLeft, encodingTop + 3, kFieldLeft - kLeft - 4, kRowHeight - 4, encoding);
  ListViewOptions list;
  list.headerHidden = 1;
  list.gridLines = 0;
  list.singleSelection = 1;
  list.selectedBackColor = kSelectedBack;
  list.fontName = WindowFontName();
  encodingList.Create(window, kFieldLeft, encodingTop, 90, 44, list);
  NewColumn column;
  column.title = "";
  column.width = 86;
  encodingList.InsertColumn(column);
  // Two rows, GBK then UTF-8, which the list numbers 1 and 2; ShowSettingsInForce and ReadForm
  // rely on that order.
  for (const wchar_t* row : {kGbkRow, kUtf8Row}) encodingList.SetCellText(encodingList.InsertRow(), Gbk(row));
  encodingList.AccessibleName(Gbk(Plain(kEncodingLabel)));

  ButtonOptions newOnly;
  newOnly.text = Gbk(kNewOnlyText);
  newOnly.fontName = WindowFontName();
  // The box starts 50 units below the list's top, past the list's 44-unit height. form.newOnly is
  // passed only here; ShowSettingsInForce does not set the box again.
  newOnlyBox.Create(window, kFieldLeft - 2, encodingTop + 50, 300, kRowHeight, newOnly, form.newOnly);
  // Read without the key's letter in brackets, as the fields are.
  newOnlyBox.AccessibleName(Gbk(Plain(kNewOnlyText)));
}

// The save note, the version and the two buttons.
void SettingsWindow::Parts::MakeFooter() {
  // The footer starts 44 units above the window's bottom. The save note and version line stack in
  // two 18-unit lines on the left. The two 84-wide buttons sit on the right, 6 units apart, with
  // Cancel ending 14 units from the edge.
  const int footer = kSettingsWindowHeight - 44;
  LabelOptions saveOptions;
  saveOptions.fontName = WindowFontName();
  saveOptions.textColor = kRefusalColor;
  // Empty until a save fails; Save clears it at every attempt.
  saveNote.Create(window, kLeft, footer, 236, 18, saveOptions);
  LabelOptions version;
  version.text = Gbk(FooterVersionText());
  version.fontName = WindowFontName();
  version.textColor = kHintColor;
  versionLabel.Create(window, kLeft, footer + 18, 236, 18, version);

  ButtonOptions ok;
  ok.text = Gbk(kOkText);
  ok.fontName = WindowFontName();
  okButton.Create(window, kSettingsWindowWidth - 188, footer, 84, 30, ok);
  ButtonOptions cancel;
  cancel.text = Gbk(kCancelText);
  cancel.fontName = WindowFontName();
  cancelButton.Create(window, kSettingsWindowWidth - 98, footer, 84, 30, cancel);
}

// The array follows kFields' order, so box i gets the form's matching text; a new field has to be
// added to both lists.
void SettingsWindow::Parts::ShowSettingsInForce() {  const std::array<const std::wstring*, kFieldCount> texts = {&form.address, &form.pause,  &form.retries,
                                                               &form.parallel, &form.proxy, &form.outputFile};
  for (std::size_t i = 0; i < kFieldCount; ++i) boxes[i].Text(Gbk(*texts[i]));
  // The text the file box was given, so ReadForm can tell whether the user changed it.
  shownFile = Gbk(form.outputFile);
  // Anything but UTF-8 selects row 1, GBK.
  encodingList.Select(form.encoding == OutputEncoding::kUtf8 ? 2 : 1);
  encodingList.CurrentRow(form.encoding == OutputEncoding::kUtf8 ? 2 : 1);
}

void SettingsWindow::Parts::Bind() {
  // Tab goes through the boxes in kFields' order, with Browse right after the file box, then the
  // encoding list, the check box, OK and Cancel.
  std::vector<ExControl*> order;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    order.push_back(&boxes[i]);
    if (kFields[i].field == SettingsField::kOutputFile) order.push_back(&browseButton);
    // Alt and a caption's key go to its field.
    RegisterAccessKey(captions[i], kFields[i].caption);
    // Clicking a caption moves the focus to its box.
    captions[i].Bind(EXM_CLICK, [this, i](ExControl*, UINT, WPARAM, LPARAM) { host.FocusControl(&boxes[i], true); });
  }
  RegisterAccessKey(encodingCaption, kEncodingLabel);
  encodingCaption.Bind(EXM_CLICK, [this](ExControl*, UINT, WPARAM, LPARAM) { host.FocusControl(&encodingList, true); });
  order.insert(order.end(), {&encodingList, &newOnlyBox, &okButton, &cancelButton});
  host.SetTabOrder(order);
  // Focus starts in the first box, the address.
  host.FocusControl(&boxes[0], false);

  browseButton.Bind(EXM_CLICK, [this](ExControl*, UINT, WPARAM, LPARAM) { Browse(); });
  okButton.Bind(EXM_CLICK, [this](ExControl*, UINT, WPARAM, LPARAM) { Save(); });
  cancelButton.Bind(EXM_CLICK, [this](ExControl*, UINT, WPARAM, LPARAM) { Close(); });
  // Hook gets the window's messages, for Escape, Enter, WM_CLOSE and WM_DESTROY.
  host.SetMessageHook([this](HWND, UINT message, WPARAM wparam, LPARAM lparam) { return Hook(message, wparam, lparam); });
}

SettingsForm SettingsWindow::Parts::ReadForm() {
  // Starts from form, so a value not read from a control, and a file box left as shown, keep what
  // form holds.
  SettingsForm read = form;
  const std::array<std::wstring*, kFieldCount> texts = {&read.address, &read.pause,  &read.retries,
                                                         &read.parallel, &read.proxy, &read.outputFile};
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const std::string text = boxes[i].Text();
    // A file box still showing its text keeps form.outputFile whole, so a path GBK could not hold
    // survives; any edit replaces it with the box's text.
    if (kFields[i].field == SettingsField::kOutputFile && text == shownFile) continue;
    *texts[i] = GbkToWide(text);
  }
  // Row 2 selected means UTF-8; anything else, including no selection, means GBK.
  read.encoding = encodingList.IsSelected(2) ? OutputEncoding::kUtf8 : OutputEncoding::kGbk;
  read.newOnly = newOnlyBox.Checked();
  return read;
}

void SettingsWindow::Parts::ShowNotes(const std::vector<FieldRefusal>& refusals) {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    // Only the first refusal for a field is shown.
    const auto refused = std::find_if(refusals.begin(), refusals.end(),
                                      [&](const FieldRefusal& r) { return r.field == kFields[i].field; });
    // Every note is set again on each check: a refused field shows its reason in the refusal
    // colour, and any other field shows its range in the hint colour, so a field fixed since the
    // last try loses its red note.
    notes[i].TextColor(refused != refusals.end() ? kRefusalColor : kHintColor);
    notes[i].TextWide(refused != refusals.end() ? refused->reason : FieldRangeText(kFields[i].field));
  }
}

void SettingsWindow::Parts::Save() {
  const SettingsForm read = ReadForm();
  const std::vector<FieldRefusal> refusals = CheckForm(read, programDirectory);
  ShowNotes(refusals);
  // Clears any earlier save error before this attempt.
  saveNote.TextWide(std::wstring());
  if (!refusals.empty()) {
    // Focus goes to the first refusal in the order CheckForm returned them.
    host.FocusControl(&boxes[IndexOf(refusals.front().field)], true);
    return;
  }
  // The file is written in programDirectory, the folder the window was opened with.
  const std::wstring path = programDirectory + L'\\' + kSettingsFileName;
  // A nonzero result is a Windows error code; it is shown in the save note and the window stays
  // open.
  if (const DWORD error = SaveSettingsValues(path, FormValues(read)); error != 0) {
    // 无法保存 Tandrel.ini（Windows 错误 N）
    saveNote.TextWide(L"\u65e0\u6cd5\u4fdd\u5b58 Tandrel.ini\uff08Windows \u9519\u8bef " + std::to_wstring(error) +
                      L"\uff09");
    return;
  }
  // Only once the file is written do the applied settings go to the handler, and only then does
  // the window close.
  if (saved) saved(ApplyForm(read, settings, programDirectory));
  Close();
}

void SettingsWindow::Parts::Browse() {
  const std::size_t row = IndexOf(SettingsField::kOutputFile);
  SettingsForm read = ReadForm();
  // The dialog starts from the box's current value resolved against the program folder, or an
  // empty name when that resolves to nothing.
  const std::wstring current = OutputFilePath(read.outputFile, programDirectory).value_or(L"");
  // Only a suggestion is passed: a full path in it places the dialog, and no separate folder is
  // given.
  if (auto chosen = AskFileToAppendTo(window, current)) {
    // The chosen path goes into form and shownFile together, so ReadForm keeps it whole even where
    // GBK cannot show it.
    form.outputFile = *chosen;
    shownFile = Gbk(*chosen);
    boxes[row].Text(shownFile);
  }
  // Focus returns to the file box whether or not a file was chosen.
  host.FocusControl(&boxes[row], true);
}

void SettingsWindow::Parts::Close() {
  // After the current event: the controls that raised it stay until it is over.
  PostMessageW(window, WM_CLOSE, 0, 0);
}

LRESULT SettingsWindow::Parts::Hook(UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_KEYDOWN: {
      if (wparam == VK_ESCAPE) {
        Close();
        return 0;
      }
      // Enter on a button or the check box clicks it; anywhere else it is OK.
      ExControl* focus = host.Focus();
      const bool clickable = focus == &browseButton || focus == &okButton || focus == &cancelButton ||
                             focus == &newOnlyBox;
      if (wparam == VK_RETURN && !clickable) {
        Save();
        return 0;
      }
      return -1;
    }
    case WM_CLOSE:
      // The owner first, so that it gets the activation back.
      EnableWindow(owner, TRUE);
      // owned lets the window go here.
      owned.reset();
      return 0;
    case WM_DESTROY:
      // Also enabled here, for a destruction that does not come through WM_CLOSE in Hook.
      EnableWindow(owner, TRUE);
      return -1;
    default:
      return -1;
  }
}

SettingsWindow::SettingsWindow() = default;

SettingsWindow::~SettingsWindow() = default;

bool SettingsWindow::Open(HWND owner, const AppSettings& settings, const std::wstring& programDirectory,
                          SavedHandler saved) {
  // A second Open while the window is up only brings it forward and reports success; the settings
  // and handler passed this time are not used.
  if (HWND open = Window(); open != nullptr) {
    SetForegroundWindow(open);
    return true;
  }
  // The last window has gone (never from inside its own events): its parts can go too.
  parts_ = std::make_unique<Parts>(owner, settings, programDirectory, std::move(saved));
  // On failure the parts go, and with them any window Create made, since owned holds it.
  if (!parts_->Create()) {
    parts_.reset();
    return false;
  }
  // The owner is disabled only once the window exists, so a failed Open leaves it usable.
  EnableWindow(owner, FALSE);
  ShowWindow(parts_->window, SW_SHOW);
  SetForegroundWindow(parts_->window);
  return true;
}

HWND SettingsWindow::Window() const noexcept {
  // IsWindow catches a window already destroyed on WM_CLOSE while parts_ still holds its handle.
  return parts_ && IsWindow(parts_->window) ? parts_->window : nullptr;
}

}  // namespace tandrel

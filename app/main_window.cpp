#include "app/main_window.h"

#include <shellapi.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/keyword_box.h"
#include "app/keyword_file.h"
#include "app/main_window_close.h"
#include "app/main_window_controls.h"
#include "app/main_window_images.h"
#include "app/main_window_progress.h"
#include "app/main_window_results.h"
#include "app/output_queue.h"
#include "app/main_window_settings.h"
#include "app/run_control.h"
#include "app/run_journal.h"
#include "app/saved_run_choice.h"
#include "app/status_texts.h"
#include "app/window_font.h"
#include "app/window_options.h"
#include "dui/controls/button.h"
#include "dui/controls/caption/caption_button.h"
#include "dui/controls/edit/edit.h"
#include "dui/controls/label.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/controls/picture.h"
#include "dui/core/host.h"
#include "dui/controls/menu/menu.h"
#include "dui/core/toolkit.h"
#include "dui/core/toolkit_window.h"
#include "base/text_between.h"
#include "base/text_conversion.h"

namespace tandrel {
namespace {

// Texts of the window, handed to the toolkit in GBK.
constexpr std::wstring_view kColumnId = L"ID";
constexpr std::wstring_view kColumnTitles = L"问题标题列表";
constexpr std::wstring_view kKeywordCaption = L"设置关键词(一行一个)";
constexpr std::wstring_view kStartText = L"开始采集";
constexpr std::wstring_view kStopText = L"停止采集";
// Below the question whether to go on with a stopped run.
constexpr wchar_t kContinueChoices[] = L"是：继续上次的采集\n否：重新开始采集";

// RGB 0xFF8800 at alpha 50.
constexpr Argb kSelectedBack = 0x320088FF;
constexpr Argb kTitleColor = 0xFAFFFFFF;
constexpr CaptionStyle kCaptionStyle = CaptionStyle::kClose | CaptionStyle::kMinimize | CaptionStyle::kMenu;
// The menu button answers to its style bit.
constexpr int kMenuButtonId = FlagBits(CaptionStyle::kMenu);
constexpr WindowOpenEffect kOpenEffect = WindowOpenEffect::kWipeTop;
constexpr WindowCloseEffect kCloseEffect = WindowCloseEffect::kShrink;

// The branding text, each byte b at i stored as ((b ^ 0x5A) + 7i) mod 256, so
// it does not show as text in the program file.
constexpr std::uint8_t kBranding[] = {
    0x0E, 0x42, 0x42, 0x53, 0x44, 0x62, 0x60, 0xAB, 0x64, 0xAA, 0xBA, 0xB7, 0xCE, 0x89, 0x95, 0x97, 0xA6,
    0xB6, 0x7F, 0x19, 0x1C, 0x29, 0x52, 0x8C, 0x58, 0x45, 0x6E, 0xA5, 0x57, 0xB1, 0xC7, 0x75, 0x8D, 0xEE,
    0x68, 0x2C, 0x37, 0x34, 0x49, 0x39, 0x19, 0x2D, 0x61, 0x61, 0x72, 0x63, 0x81, 0x7F, 0x57};

// A dropped-files handle, finished on scope exit.
class DroppedFiles {
 public:
  explicit DroppedFiles(HDROP drop) noexcept : drop_(drop) {}
  ~DroppedFiles() {
    if (drop_ != nullptr) DragFinish(drop_);
  }
  DroppedFiles(const DroppedFiles&) = delete;
  DroppedFiles& operator=(const DroppedFiles&) = delete;

  // The first dropped file's path, or empty.
  [[nodiscard]] std::wstring FirstPath() const {
    const UINT length = DragQueryFileW(drop_, 0, nullptr, 0);
    if (length == 0) return {};
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop_, 0, path.data(), length + 1));
    return path;
  }

 private:
  HDROP drop_;
};

NewColumn Column(std::wstring_view title, int width, int alignment = 0) {
  NewColumn column;
  column.title = WideToGbk(title);
  column.width = width;
  column.alignment = alignment;
  return column;
}

}  // namespace

std::string BrandingTitle() {
  std::string text(sizeof kBranding, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>(static_cast<std::uint8_t>(kBranding[i] - 7 * i) ^ 0x5A);
  }
  return TextBetween(text, "title[", "]");
}

// The program-wide objects, in the order they are made; destroyed in reverse,
// so the host outlives its controls.
struct MainWindow::Parts final : WindowMenuSink {
  Parts(AppSettings s, std::wstring directory)
      : settings(std::move(s)), settingsDirectory(std::move(directory)), options(settings.contacts) {}

  AppSettings settings;
  std::wstring settingsDirectory;
  HWND window = nullptr;
  ExHost host;
  ExLabel titleLabel;
  ExPicture iconPicture;
  ExListView resultsList;
  ExListView keywordCaption;
  ExEdit keywordBox;
  ExButton startButton;
  ExButton stopButton;
  ExMenu windowMenu;
  ExListView statusFrame;
  ExLabel statusLabel;
  ExLabel progressLabel;
  std::shared_ptr<ProgressField> progress = std::make_shared<ProgressField>(progressLabel);
  WindowOptions options;
  std::shared_ptr<MainWindowControls> harvest;
  // Titles the output file refused wait here across runs, tried again while
  // the window is open; the last one is the current output file's. One whose
  // file the settings have since changed stays while titles wait in it.
  std::vector<std::shared_ptr<OutputQueue>> outputs;
  bool askingToClose = false;
  std::unique_ptr<ResultsListMenu> resultsMenu;
  SettingsWindow settingsWindow;

  // WindowMenuSink: the window menu's items.
  void ClearItems() override { windowMenu.ClearItems(); }
  void AddItem(std::string_view text, WindowMenuIcon icon, WindowMenuAction action) override {
    MenuItemOptions item = MenuItemOptions::Routine([this, action] { options.Choose(action, window, *this); });
    item.image = MenuIconBytes(icon);
    item.scaledImages = ScaledMenuIconImages(icon);
    windowMenu.AddItem(text, std::move(item));
  }
  void AddSeparator() override { windowMenu.AddItem("", MenuItemOptions::Separator()); }


  // Construct's steps, in the order the controls stack.
  void Construct();
  void MakeCaption();
  void MakeKeywordSide();
  void MakeStatusLines();
  void Bind();
  bool OpenSettings();
  std::shared_ptr<OutputQueue> OutputFor(const std::wstring& path);
  void LoadDroppedKeywords(HDROP drop);
  bool MayCloseNow();
  void EndProgram();
  // Keeps the run's state and, when a stopped run of the same keywords and
  // address was saved, asks whether to go on with it; false: do not start.
  bool SettleSavedRun(HarvestSettings& run);
  LRESULT Hook(UINT message, WPARAM wparam, LPARAM lparam);
};

void MainWindow::Parts::Construct() {
  host.AttachWindow(window, SkinnedWindowOptions(kCaptionStyle));
  host.ShowWindowEffect(kOpenEffect);
  host.CloseEffect(kCloseEffect);
  MakeCaption();

  ListViewOptions results;
  results.view = 0;
  results.gridLines = 3;
  results.singleSelection = 0;
  results.selectedBackColor = kSelectedBack;
  results.fontName = WindowFontName();
  resultsList.Create(window, 12, 30, 255, 257, results);
  resultsList.InsertColumn(Column(kColumnId, 45));
  resultsList.InsertColumn(Column(kColumnTitles, 196, 1));

  MakeKeywordSide();
  FillWindowMenu(*this, options.Pinned());
  MakeStatusLines();
}

// The title and the window's icon on the caption band.
void MainWindow::Parts::MakeCaption() {
  LabelOptions titleOptions;
  titleOptions.text = BrandingTitle();
  titleOptions.fontName = WindowFontName();
  titleOptions.align = 0;
  titleOptions.effect = kEffectSoftHalo;
  titleOptions.textColor = kTitleColor;  // white on the skin's caption band
  titleLabel.Create(window, 30, 8, 270, 20, titleOptions);

  // The icon image nearest the picture's device size (the icon has 16 to 48 pixels).
  const DpiScale scale = host.Scale();
  HICON icon = scale.IsIdentity()
                   ? LoadIconW(ToolkitInstance(), MAKEINTRESOURCEW(kWindowIconResource))
                   : static_cast<HICON>(LoadImageW(ToolkitInstance(), MAKEINTRESOURCEW(kWindowIconResource),
                                                   IMAGE_ICON, scale.ToDevice(20), scale.ToDevice(20),
                                                   LR_SHARED));
  iconPicture.CreateFromIcon(window, 12, 9, 20, 20, icon);
}

// The keyword box under its caption, and Start and Stop.
void MainWindow::Parts::MakeKeywordSide() {
  ListViewOptions caption;
  caption.view = 0;
  caption.singleSelection = 1;
  caption.selectedBackColor = kSelectedBack;
  caption.fontName = WindowFontName();
  keywordCaption.Create(window, 272, 30, 130, 25, caption);
  keywordCaption.InsertColumn(Column(L"", 0));
  keywordCaption.InsertColumn(Column(kKeywordCaption, 126, 1));

  keywordBox.Create(window, 272, 54, 130, 108, KeywordBoxOptions());
  // Screen readers name the box after the caption above it.
  keywordBox.AccessibleName(WideToGbk(kKeywordCaption));

  ButtonOptions start;
  start.text = WideToGbk(kStartText);
  start.fontName = WindowFontName();
  startButton.Create(window, 272, 168, 130, 58, start);
  ButtonOptions stop;
  stop.text = WideToGbk(kStopText);
  stop.fontName = WindowFontName();
  stopButton.Create(window, 272, 230, 130, 58, stop);
}

void MainWindow::Parts::MakeStatusLines() {
  ListViewOptions status;
  status.view = 0;
  status.headerHidden = 1;
  status.gridLines = 0;
  status.singleSelection = 1;
  status.fontName = WindowFontName();
  // Two rows: the status texts, and the run's figures below them.
  statusFrame.Create(window, 12, 293, 390, 42, status);
  statusFrame.InsertColumn(Column(L"", 167));

  LabelOptions line;
  line.text = IdleStatusText();
  line.fontName = WindowFontName();
  statusLabel.Create(window, 16, 293, 390, 20, line);
  LabelOptions figures;
  figures.fontName = WindowFontName();
  progressLabel.Create(window, 16, 314, 382, 20, figures);
}

void MainWindow::Parts::Bind() {
  harvest = std::make_shared<MainWindowControls>(
      window, [this] { return keywordBox.Text(); }, resultsList, statusLabel, startButton);
  static_cast<void>(OutputFor(settings.outputFile));
  harvest->ShowProgressIn(progress);

  // Every click is bound to its control; the caption's menu button is the host's own.
  for (ExControl* control : host.CaptionButtons()) {
    const auto* button = dynamic_cast<const ExCaptionButton*>(control);
    if (button == nullptr || button->Identifier() != kMenuButtonId) continue;
    control->Bind(EXM_CLICK, [this](ExControl*, UINT, WPARAM, LPARAM) { windowMenu.PopupAt(window); });
  }
  host.SetWindowMenuCallback([this](HWND owner, POINT at, bool byKeyboard) {
    if (byKeyboard) {
      windowMenu.PopupFromKeyboard(owner, at);
    } else {
      windowMenu.PopupAt(owner, at.x, at.y);
    }
  });
  host.SetMessageHook([this](HWND, UINT message, WPARAM wparam, LPARAM lparam) { return Hook(message, wparam, lparam); });
  // The keyboard's way through the window: type, start, stop, read the titles.
  host.SetTabOrder({&keywordBox, &startButton, &stopButton, &resultsList});
  host.FocusControl(&keywordBox, false);
  keywordBox.Bind(WM_LBUTTONDBLCLK, [this](ExControl*, UINT, WPARAM, LPARAM) { keywordBox.Text(std::string()); });
  startButton.Bind(EXM_CLICK, [this](ExControl*, UINT, WPARAM, LPARAM) {
    HarvestSettings run;
    run.baseUrl = settings.searchAddress;
    run.outputPath = settings.outputFile;
    run.pauseMilliseconds = settings.pauseMilliseconds;
    run.parallel = settings.parallelWords;
    run.outputEncoding = settings.outputEncoding;
    run.newOnly = settings.newOnly;
    run.retries = settings.retries;
    run.output = OutputFor(settings.outputFile);
    run.proxy = settings.proxy;
    if (!SettleSavedRun(run)) return;
    // A run that cannot start says so in the status line itself.
    static_cast<void>(StartHarvest(harvest, run));
  });
  stopButton.Bind(EXM_CLICK, [this](ExControl*, UINT, WPARAM, LPARAM) { StopHarvest(*harvest); });
  resultsList.CopyColumn(2);
  resultsMenu = std::make_unique<ResultsListMenu>(resultsList, startButton, settings.outputFile);
  resultsList.Bind(WM_CONTEXTMENU, [this](ExControl*, UINT, WPARAM, LPARAM where) { resultsMenu->Show(window, where); });
  options.OnSettings([this] { return OpenSettings(); });
  DragAcceptFiles(window, TRUE);
}

std::shared_ptr<OutputQueue> MainWindow::Parts::OutputFor(const std::wstring& path) {
  if (!outputs.empty() && outputs.back()->Path() == path) return outputs.back();
  std::erase_if(outputs, [](const std::shared_ptr<OutputQueue>& output) { return output->Waiting() == 0; });
  auto output = std::make_shared<OutputQueue>(path);
  harvest->ShowReportsOf(*output);
  outputs.push_back(output);
  return output;
}

// A run under way keeps the settings it started with; the next Start takes the saved ones.
bool MainWindow::Parts::OpenSettings() {
  return settingsWindow.Open(window, settings, settingsDirectory, [this](const AppSettings& saved) {
    settings = saved;
    resultsMenu = std::make_unique<ResultsListMenu>(resultsList, startButton, settings.outputFile);
  });
}

bool MainWindow::Parts::SettleSavedRun(HarvestSettings& run) {
  const std::wstring folder = RunStateFolder();
  if (folder.empty()) return true;  // the run goes without a saved state
  run.stateFile = RunStateFile(folder, run.outputPath);
  SavedRunChoice choice = ChooseOnStart(LoadSavedRun(run.stateFile), keywordBox.Text(), run.baseUrl);
  switch (choice.kind) {
    case SavedRunChoice::Kind::kStartAnew:
      return true;
    case SavedRunChoice::Kind::kSetAside:
      statusLabel.Text(choice.status);
      return false;
    case SavedRunChoice::Kind::kAsk:
      break;
  }
  const std::wstring question = GbkToWide(choice.question) + L"？\n\n" + kContinueChoices;
  switch (MessageBoxW(window, question.c_str(), L"Tandrel", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      ContinueFrom(run, std::move(choice.state));
      return true;
    case IDNO:
      return true;
    default:
      return false;
  }
}

void MainWindow::Parts::LoadDroppedKeywords(HDROP drop) {
  const DroppedFiles files(drop);
  const KeywordFile file = LoadKeywordFile(files.FirstPath());
  if (file.refusal != KeywordFileRefusal::kNone) {
    statusLabel.Text(KeywordFileRefusalText(file.refusal));
    return;
  }
  keywordBox.Text(WideToGbk(file.text));
}

LRESULT MainWindow::Parts::Hook(UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_DROPFILES:
      LoadDroppedKeywords(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_CLOSE:
      // Answered before the closing effect: a window that stays open shows none.
      return MayCloseNow() ? -1 : 0;
    case WM_KEYDOWN:
      // Ctrl+, opens the settings.
      if (wparam != VK_OEM_COMMA || GetKeyState(VK_CONTROL) >= 0) return -1;
      OpenSettings();
      return 0;
    case WM_DESTROY:
      EndProgram();
      return -1;
    default:
      return -1;
  }
}

bool MainWindow::Parts::MayCloseNow() {
  // A second close while the question is open is the same close.
  if (askingToClose || !harvest) return !askingToClose;
  askingToClose = true;
  // The run stops first, so no title is listed after the answer; a line
  // being written is in (or waiting) once the stop returns.
  StopHarvest(*harvest);
  bool close = true;
  for (const std::shared_ptr<OutputQueue>& output : outputs) {
    DialogCloseQuestions questions(window, output->Path());
    close = close && MayClose(*output, questions);
  }
  askingToClose = false;
  return close;
}

void MainWindow::Parts::EndProgram() {
  // The window has played its closing effect and is hidden. Every listed
  // title is in the output file or was saved elsewhere at the user's word;
  // no batch runs from now on, so a stopped worker never waits for this
  // thread and can finish what it was doing for a moment.
  constexpr auto kWorkersLimit = std::chrono::milliseconds(1000);
  if (harvest) {
    harvest->Close();
    StopHarvest(*harvest);
  }
  for (const std::shared_ptr<OutputQueue>& output : outputs) output->StopRetrying();
  WaitForHarvestWorkers(kWorkersLimit);
  // The process ends at once: an orderly unwinding could wait on a request
  // thread stuck on a silent service.
  TerminateProcess(GetCurrentProcess(), 0);
}

MainWindow::MainWindow(AppSettings settings) : MainWindow(std::move(settings), ProgramDirectory()) {}

MainWindow::MainWindow(AppSettings settings, std::wstring settingsDirectory)
    : parts_(std::make_unique<Parts>(std::move(settings), std::move(settingsDirectory))) {}

MainWindow::~MainWindow() = default;

bool MainWindow::Create() {
  ToolkitWindowOptions native;
  native.width = kMainWindowWidth;
  native.height = kMainWindowHeight;
  native.style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
  parts_->window = CreateToolkitWindow(nullptr, kMainWindowText, native);
  if (parts_->window == nullptr) return false;
  parts_->Construct();
  parts_->Bind();
  return ExHost::FromWindow(parts_->window) != nullptr;
}

HWND MainWindow::Window() const noexcept { return parts_->window; }

}  // namespace tandrel

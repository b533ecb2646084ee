// The settings window over the real main window, driven by the keyboard:
// opened with Ctrl+, every field changed in Tab order, saved with Enter and
// read back from Tandrel.ini; Escape changes nothing; bad values are refused
// beside their fields and nothing is saved; the next Start takes the saved
// settings.
#include "app/main_window.h"
#include "app/main_window_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "app/settings.h"
#include "app/text_file.h"
#include "base/text_conversion.h"
#include "dui/controls/check_box.h"
#include "dui/controls/edit/edit.h"
#include "dui/controls/label.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/host.h"
#include "dui/core/host_accessible.h"
#include "dui/core/toolkit.h"
#include "tests/support/accessible_client.h"
#include "tests/app/harvest_test_support.h"
#include "tests/support/gbk_text.h"
#include "tests/support/headless_window.h"
#include "tests/support/held_keys.h"

namespace tandrel {
namespace {

using testsupport::Gbk;
using testsupport::HeadlessWindow;

using testsupport::HeldKeys;

// A user's file: a comment in Chinese, a key the program does not know, LF line ends.
const std::string kUserIni = Gbk(u8"; 我的设置\n") +
                             "[search]\n"
                             "address=http://127.0.0.1:1\n"
                             "colour=blue\n"
                             "pause=0\n"
                             "[output]\n"
                             "file=first.txt\n";

class SettingsWindowTest : public testing::ServedHarvestTest {
 protected:
  SettingsWindowTest() : ServedHarvestTest("settingswindow") {}

  void SetUp() override {
    ServedHarvestTest::SetUp();
    ASSERT_TRUE(StartToolkit());
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    dir_ = std::wstring(temp) + L"tandrel-settings-window-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir_.c_str(), nullptr);
    ini_ = dir_ + L"\\Tandrel.ini";
    WriteIni(kUserIni);
    window_ = std::make_unique<MainWindow>(LoadSettings(dir_), dir_);
    ASSERT_TRUE(window_->Create());
    hwnd_ = window_->Window();
    ASSERT_TRUE(HeadlessWindow::PumpUntil([this] { return !ExHost::FromWindow(hwnd_)->Suspended(); }));
  }
  void TearDown() override {
    EXPECT_TRUE(HeadlessWindow::PumpUntil([] { return LiveHarvestWorkers() == 0; }));
    if (HWND open = SettingsWindowOf(hwnd_); open != nullptr) DestroyWindow(open);
    window_.reset();
    if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    for (const wchar_t* name : {L"\\Tandrel.ini", L"\\first.txt", L"\\second.txt"}) DeleteFileW((dir_ + name).c_str());
    RemoveDirectoryW(dir_.c_str());
    ServedHarvestTest::TearDown();
  }

  ScriptedResponse Answer(const RecordedRequest& request) override {
    const std::string page = searchdemo::QueryValue(request.Query(), "pn").value_or("");
    std::vector<std::string> titles;
    if (page == "0" && searchdemo::QueryValue(request.Query(), "q").value_or("") == "k") titles = {"k-one", "k-two"};
    return ScriptedResponse::Text(testing::ResultPage(titles), 200, "application/json");
  }

  void WriteIni(const std::string& bytes) {
    HANDLE file = CreateFileW(ini_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  std::string IniBytes() const {
    const FileBytes file = ReadFileBytes(ini_, 65536);
    return {file.bytes.begin(), file.bytes.end()};
  }

  // The window the main one owns, or null.
  static HWND SettingsWindowOf(HWND owner) {
    struct Search {
      HWND owner;
      HWND found = nullptr;
    } search{owner};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          if (GetWindow(window, GW_OWNER) == s->owner && IsWindowVisible(window)) s->found = window;
          return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HWND OpenWithCtrlComma() {
    {
      HeldKeys ctrl({VK_CONTROL});
      SendMessageW(hwnd_, WM_KEYDOWN, VK_OEM_COMMA, 0);
    }
    HWND settings = SettingsWindowOf(hwnd_);
    EXPECT_NE(settings, nullptr) << "Ctrl+, opened no settings window";
    if (settings != nullptr) {
      settings_ = ExHost::FromWindow(settings);
      HeadlessWindow::PumpUntil([this] { return !settings_->Suspended(); });
    }
    return settings;
  }
  void Key(HWND window, WPARAM key) {
    SendMessageW(window, WM_KEYDOWN, key, 0);
    SendMessageW(window, WM_KEYUP, key, 0);
  }
  template <class T>
  T* Focused() const {
    return dynamic_cast<T*>(settings_->Focus());
  }
  // The label at a logical point of the settings window, or null.
  ExLabel* LabelAt(float x, float y) const { return dynamic_cast<ExLabel*>(settings_->HitTest(x, y)); }
  bool Closed(HWND settings) {
    return HeadlessWindow::PumpUntil([&] { return !IsWindow(settings); }, 5000);
  }

  std::wstring dir_;
  std::wstring ini_;
  std::unique_ptr<MainWindow> window_;
  HWND hwnd_ = nullptr;
  ExHost* settings_ = nullptr;
};

// The fields in Tab order: address, pause, retries, requests in flight, proxy, output file.
constexpr int kTextFields = 6;

TEST_F(SettingsWindowTest, EveryFieldChangedFromTheKeyboardIsSavedAndTheNextStartTakesIt) {
  HWND settings = OpenWithCtrlComma();
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(IsWindowEnabled(hwnd_)) << "the main window takes input while the settings are open";

  const std::string address = server_.BaseUrl();
  const std::array<std::string, kTextFields> shown = {"http://127.0.0.1:1", "0", "2", "1", "system", "first.txt"};
  // The next Start goes through the saved proxy: none, to reach the test server.
  const std::array<std::string, kTextFields> typed = {address + "/", "5", "4", "3", "direct", "second.txt"};
  for (int i = 0; i < kTextFields; ++i) {
    auto* box = Focused<ExEdit>();
    ASSERT_NE(box, nullptr) << "field " << i << " is not focused";
    EXPECT_EQ(box->Text(), shown[static_cast<std::size_t>(i)]) << "field " << i;
    box->Text(typed[static_cast<std::size_t>(i)]);
    Key(settings, VK_TAB);
  }
  // Browse, then the encoding: the arrow takes UTF-8.
  Key(settings, VK_TAB);
  auto* encoding = Focused<ExListView>();
  ASSERT_NE(encoding, nullptr);
  EXPECT_TRUE(encoding->IsSelected(1));
  Key(settings, VK_DOWN);
  EXPECT_TRUE(encoding->IsSelected(2));
  Key(settings, VK_TAB);
  auto* newOnly = Focused<ExCheckBox>();
  ASSERT_NE(newOnly, nullptr);
  EXPECT_FALSE(newOnly->Checked());
  SendMessageW(settings, WM_SYSCHAR, 'o', 0);  // its access key
  EXPECT_TRUE(newOnly->Checked());
  // Back to a field: Enter there is OK.
  {
    HeldKeys shift({VK_SHIFT});
    Key(settings, VK_TAB);
    Key(settings, VK_TAB);
    Key(settings, VK_TAB);
  }
  ASSERT_NE(Focused<ExEdit>(), nullptr);
  Key(settings, VK_RETURN);
  ASSERT_TRUE(Closed(settings)) << "OK left the window open";
  EXPECT_TRUE(IsWindowEnabled(hwnd_));

  EXPECT_EQ(IniBytes(), Gbk(u8"; 我的设置\n") +
                            "[search]\n"
                            "address=" + address + "\n"
                            "colour=blue\n"
                            "pause=5\n"
                            "parallel=3\n"
                            "retries=4\n"
                            "proxy=direct\n"
                            "[output]\n"
                            "file=second.txt\n"
                            "encoding=utf-8\n"
                            "new_only=1\n");

  // The next Start harvests with the saved settings: into the new file, in UTF-8.
  auto* host = ExHost::FromWindow(hwnd_);
  auto* box = dynamic_cast<ExEdit*>(host->Focus());
  ASSERT_NE(box, nullptr);
  box->Text("k");
  Key(hwnd_, VK_TAB);
  Key(hwnd_, VK_RETURN);
  const std::wstring second = dir_ + L"\\second.txt";
  ASSERT_TRUE(HeadlessWindow::PumpUntil([&] {
    const FileBytes file = ReadFileBytes(second, 4096);
    return std::string(file.bytes.begin(), file.bytes.end()).find("k-two") != std::string::npos;
  })) << "the next run did not write the saved output file";
  const FileBytes file = ReadFileBytes(second, 4096);
  EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), "\xEF\xBB\xBFk-one\r\nk-two\r\n");
  EXPECT_EQ(GetFileAttributesW((dir_ + L"\\first.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsWindowTest, EscapeAndCancelChangeNothing) {
  for (const bool escape : {true, false}) {
    HWND settings = OpenWithCtrlComma();
    ASSERT_NE(settings, nullptr);
    Focused<ExEdit>()->Text("https://elsewhere.example.com");
    if (escape) {
      Key(settings, VK_ESCAPE);
    } else {
      // Shift+Tab from the first field wraps round to Cancel.
      HeldKeys shift({VK_SHIFT});
      Key(settings, VK_TAB);
      ASSERT_NE(Focused<ExButton>(), nullptr);
      Key(settings, VK_RETURN);
    }
    ASSERT_TRUE(Closed(settings)) << (escape ? "Escape" : "Cancel") << " left the window open";
    EXPECT_EQ(IniBytes(), kUserIni);
    EXPECT_TRUE(IsWindowEnabled(hwnd_));
  }
  // Opened again, it shows the settings in force, not what was typed.
  ASSERT_NE(OpenWithCtrlComma(), nullptr);
  EXPECT_EQ(Focused<ExEdit>()->Text(), "http://127.0.0.1:1");
}

TEST_F(SettingsWindowTest, EachBadValueIsRefusedBesideItsFieldAndNothingIsSaved) {
  const struct {
    int field;  // in Tab order
    const char* value;
  } cases[] = {
      {0, "ftp://example.com"}, {1, "-1"}, {1, "3600001"}, {2, "6"},
      {3, "0"},  {3, "17"},    {4, "proxy"}, {5, "D:\\out\\"},
  };
  HWND settings = OpenWithCtrlComma();
  ASSERT_NE(settings, nullptr);
  std::vector<ExEdit*> boxes;
  for (int i = 0; i < kTextFields; ++i) {
    boxes.push_back(Focused<ExEdit>());
    ASSERT_NE(boxes.back(), nullptr);
    Key(settings, VK_TAB);
  }
  std::vector<std::string> good;
  for (ExEdit* box : boxes) good.push_back(box->Text());
  // Enter on 浏览… would open the Save dialog: back to a field.
  settings_->FocusControl(boxes[0], true);
  for (const auto& c : cases) {
    boxes[static_cast<std::size_t>(c.field)]->Text(c.value);
    Key(settings, VK_RETURN);
    HeadlessWindow::Pump();
    EXPECT_TRUE(IsWindow(settings)) << c.value << " closed the window";
    EXPECT_EQ(IniBytes(), kUserIni) << c.value << " was saved";
    // The refused field has the focus, and the note beside it says why in red.
    EXPECT_EQ(settings_->Focus(), boxes[static_cast<std::size_t>(c.field)]) << c.value;
    const Rect at = boxes[static_cast<std::size_t>(c.field)]->Bounds();
    ExLabel* note = LabelAt(kSettingsWindowWidth - 20, at.y + at.height / 2);
    ASSERT_NE(note, nullptr) << "no note beside the field of " << c.value;
    EXPECT_EQ(note->TextColor(), 0xFFC62828u) << c.value;
    EXPECT_FALSE(note->TextWide().empty()) << c.value;
    boxes[static_cast<std::size_t>(c.field)]->Text(good[static_cast<std::size_t>(c.field)]);
  }
  // All good again: saved, and the notes are back to the ranges.
  Key(settings, VK_RETURN);
  EXPECT_TRUE(Closed(settings));
  EXPECT_NE(IniBytes(), kUserIni);
}

TEST_F(SettingsWindowTest, AnIniThatCannotBeWrittenSaysSoAndKeepsTheWindowOpen) {
  HWND settings = OpenWithCtrlComma();
  ASSERT_NE(settings, nullptr);
  // A folder where the file should go cannot be replaced by it.
  ASSERT_TRUE(DeleteFileW(ini_.c_str()));
  ASSERT_TRUE(CreateDirectoryW(ini_.c_str(), nullptr));
  Key(settings, VK_RETURN);
  HeadlessWindow::Pump();
  EXPECT_TRUE(IsWindow(settings));
  ExLabel* message = LabelAt(30, kSettingsWindowHeight - 36);
  ASSERT_NE(message, nullptr);
  EXPECT_NE(message->TextWide().find(L"\u65e0\u6cd5\u4fdd\u5b58 Tandrel.ini"), std::wstring::npos)  // 无法保存
      << WideToUtf8(message->TextWide());
  RemoveDirectoryW(ini_.c_str());
  Key(settings, VK_ESCAPE);
  EXPECT_TRUE(Closed(settings));
}

TEST_F(SettingsWindowTest, ScreenReadersReadEveryFieldByItsCaptionAndTheCheckBoxWithItsState) {
  HWND settings = OpenWithCtrlComma();
  ASSERT_NE(settings, nullptr);
  ComPtr<IAccessible> root = WindowAccessibleObject(settings);
  ASSERT_TRUE(root);
  // 搜索地址, 每词暂停, 重试次数, 同时请求, 代理, 输出文件
  for (const wchar_t* name : {L"\u641c\u7d22\u5730\u5740", L"\u6bcf\u8bcd\u6682\u505c", L"\u91cd\u8bd5\u6b21\u6570",
                              L"\u540c\u65f6\u8bf7\u6c42", L"\u4ee3\u7406", L"\u8f93\u51fa\u6587\u4ef6"}) {
    EXPECT_TRUE(testsupport::FindByRoleAndName(root.get(), ROLE_SYSTEM_TEXT, name)) << WideToUtf8(name);
  }
  for (const wchar_t* name : {L"\u786e\u5b9a", L"\u53d6\u6d88"}) {  // 确定, 取消
    EXPECT_TRUE(testsupport::FindByRoleAndName(root.get(), ROLE_SYSTEM_PUSHBUTTON, name)) << WideToUtf8(name);
  }
  // 只列出文件中没有的新标题
  ComPtr<IAccessible> newOnly = testsupport::FindByRoleAndName(
      root.get(), ROLE_SYSTEM_CHECKBUTTON, L"\u53ea\u5217\u51fa\u6587\u4ef6\u4e2d\u6ca1\u6709\u7684\u65b0\u6807\u9898");
  ASSERT_TRUE(newOnly);
  EXPECT_EQ(testsupport::StateOf(newOnly.get()) & STATE_SYSTEM_CHECKED, 0u);
  SendMessageW(settings, WM_SYSCHAR, 'o', 0);
  EXPECT_NE(testsupport::StateOf(newOnly.get()) & STATE_SYSTEM_CHECKED, 0u);
  // The first field has the focus, as the keyboard finds it.
  ComPtr<IAccessible> address = testsupport::FindByRoleAndName(root.get(), ROLE_SYSTEM_TEXT, L"\u641c\u7d22\u5730\u5740");
  ASSERT_TRUE(address);
  EXPECT_NE(testsupport::StateOf(address.get()) & STATE_SYSTEM_FOCUSED, 0u);
}

// Run again at 120, 144 and 192 DPI: the window is its logical size times
// the factor, and every field draws its text, a one-character one too.
TEST_F(SettingsWindowTest, EveryFieldsTextIsDrawnAtDpi) {
  HWND settings = OpenWithCtrlComma();
  ASSERT_NE(settings, nullptr);
  const DpiScale scale = settings_->Scale();
  RECT client{};
  GetClientRect(settings, &client);
  EXPECT_EQ(client.right, scale.ToDevice(kSettingsWindowWidth));
  EXPECT_EQ(client.bottom, scale.ToDevice(kSettingsWindowHeight));
  for (int i = 0; i < kTextFields; ++i) {
    auto* box = Focused<ExEdit>();
    ASSERT_NE(box, nullptr);
    Key(settings, VK_TAB);  // the dotted focus mark leaves it
    Gdiplus::GpBitmap* image = static_cast<ExControl*>(box)->Image();
    const gdip::ImageSize size = gdip::SizeOf(image);
    EXPECT_EQ(static_cast<int>(size.width), scale.ToDevice(box->Bounds().width));
    int dark = 0;
    for (int y = 0; y < static_cast<int>(size.height); ++y) {
      for (int x = 0; x < static_cast<int>(size.width); ++x) {
        const Argb p = gdip::PixelAt(image, x, y).value_or(0);
        if ((p >> 24) > 128 && ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) ++dark;
      }
    }
    EXPECT_GE(dark, scale.ToDevice(6)) << "field " << i << " holding \"" << box->Text() << "\" shows no text at "
                                       << scale.Dpi() << " DPI";
  }
}

}  // namespace
}  // namespace tandrel

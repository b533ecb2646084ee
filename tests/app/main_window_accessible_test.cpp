// The main window as a screen reader and an automation tool read it: the
// tree of its controls with roles, names, states and places, and a harvest
// started through the Start button's accessible default action.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/status_texts.h"
#include "base/text_conversion.h"
#include "dui/controls/caption/caption_elements.h"
#include "dui/controls/edit/edit.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "tests/app/harvest_test_support.h"
#include "tests/support/accessible_client.h"
#include "tests/support/headless_window.h"

namespace tandrel {
namespace {

using testsupport::FindByRoleAndName;
using testsupport::HeadlessWindow;
using testsupport::Id;
using testsupport::LocationOf;
using testsupport::NameOf;
using testsupport::RoleOf;
using testsupport::StateOf;

// Builds the real main window against the served stub, with no pause between requests and the
// scratch file as output. It then keeps the window's accessible root for lookups.
class MainWindowAccessibleTest : public testing::ServedHarvestTest {
 protected:
  MainWindowAccessibleTest() : ServedHarvestTest("accessible") {}

  void SetUp() override {
    ServedHarvestTest::SetUp();
    ASSERT_TRUE(StartToolkit());
    InstallCaptionElements();
    AppSettings settings;
    // The window is pointed at the local server, so every search request reaches Answer.
    settings.searchAddress = server_.BaseUrl();
    settings.pauseMilliseconds = 0;
    settings.outputFile = output_.Path();
    window_ = std::make_unique<MainWindow>(settings);
    ASSERT_TRUE(window_->Create());
    hwnd_ = window_->Window();
    // The host is found from the window handle, so it exists only once Create has succeeded.
    host_ = ExHost::FromWindow(hwnd_);
    // The opening effect holds the host's input until it has played.
    ASSERT_TRUE(HeadlessWindow::PumpUntil([this] { return !host_->Suspended(); }));
    // The root is taken only after the host is no longer suspended, so the tree is read from a
    // window that takes input.
    root_ = WindowAccessibleObject(hwnd_);
    ASSERT_TRUE(root_);
  }
  void TearDown() override {
    // The accessible root is released before the window it belongs to.
    root_ = {};
    // The window's own closing ends the process: the host lets it go first.
    window_.reset();
    // The handle is destroyed here, once the MainWindow object is gone, instead of through the
    // window's own close.
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    ServedHarvestTest::TearDown();
  }

  // Three titles for the keyword "k", nothing for the words queued after it.
  ScriptedResponse Answer(const RecordedRequest& request) override {
    // A missing parameter reads as empty, so such a request gets an empty result page.
    const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("");
    const std::string page = searchdemo::QueryValue(request.Query(), "pn").value_or("");
    std::vector<std::string> titles;
    // Only page 0 of "k" lists titles; every other page or word gets an empty list.
    if (word == "k" && page == "0") titles = {"k-one", "k-two", "k-three"};
    return ScriptedResponse::Text(testing::ResultPage(titles), 200, "application/json");
  }

  ComPtr<IAccessible> Find(LONG role, const std::wstring& name) {
    // Searches the tree from the root for an exact role and name; on no match the failure names
    // both, and callers still test the result.
    ComPtr<IAccessible> found = FindByRoleAndName(root_.get(), role, name);
    EXPECT_TRUE(found) << "no " << role << " named " << ::testing::PrintToString(name);
    return found;
  }

  // A client rectangle of the window on the screen.
  testsupport::ScreenBox OnScreen(int x, int y, int width, int height) const {
    POINT p{x, y};
    // accLocation reports screen coordinates, so the client point is moved onto the screen.
    ClientToScreen(hwnd_, &p);
    return {p.x, p.y, width, height};
  }

  std::unique_ptr<MainWindow> window_;
  HWND hwnd_ = nullptr;
  ExHost* host_ = nullptr;
  ComPtr<IAccessible> root_;
};

TEST_F(MainWindowAccessibleTest, TreeNamesEveryControlWithItsRoleStateAndPlace) {
  EXPECT_EQ(RoleOf(root_.get()), ROLE_SYSTEM_CLIENT);
  EXPECT_EQ(NameOf(root_.get()), kMainWindowText);
  struct Case {
    LONG role;
    std::wstring name;
    testsupport::ScreenBox where;
    DWORD state;  // of the bits below
  };
  // Only these three state bits are compared, so bits such as focused or hot tracked cannot change
  // the outcome.
  constexpr DWORD kBits = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_READONLY;
  const Case cases[] = {
      {ROLE_SYSTEM_PUSHBUTTON, L"开始采集", OnScreen(272, 168, 130, 58), STATE_SYSTEM_FOCUSABLE},
      {ROLE_SYSTEM_PUSHBUTTON, L"停止采集", OnScreen(272, 230, 130, 58), STATE_SYSTEM_FOCUSABLE},
      {ROLE_SYSTEM_TEXT, L"设置关键词(一行一个)", OnScreen(272, 54, 130, 108), STATE_SYSTEM_FOCUSABLE},
      {ROLE_SYSTEM_LIST, L"ID 问题标题列表", OnScreen(12, 30, 255, 257), STATE_SYSTEM_FOCUSABLE},
      {ROLE_SYSTEM_STATICTEXT, GbkToWide(IdleStatusText()), OnScreen(16, 293, 390, 20), STATE_SYSTEM_READONLY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    const ComPtr<IAccessible> object = Find(c.role, c.name);
    // A missing control has already failed inside Find; skipping it avoids a null dereference.
    if (!object) continue;
    EXPECT_EQ(LocationOf(object.get()), c.where);
    // With the mask, the buttons, edit and list must be focusable but neither unavailable nor
    // read-only.
    EXPECT_EQ(StateOf(object.get()) & kBits, c.state);
  }
  // The caption's buttons, named by what they do.
  for (const wchar_t* name : {L"关闭", L"最小化", L"窗口菜单"}) {
    EXPECT_TRUE(Find(ROLE_SYSTEM_PUSHBUTTON, name));
  }
}

TEST_F(MainWindowAccessibleTest, StartsAHarvestByDefaultActionAndListsItsTitlesAsRows) {
  ExEdit* keywords = nullptr;
  // Walks the top-level controls until the first ExEdit, which is the keyword box.
  for (ExControl* c = host_->FirstTopLevel(); c != nullptr && keywords == nullptr; c = c->Next()) {
    keywords = dynamic_cast<ExEdit*>(c);
  }
  ASSERT_NE(keywords, nullptr);
  keywords->Text("k");
  const ComPtr<IAccessible> edit = Find(ROLE_SYSTEM_TEXT, L"设置关键词(一行一个)");
  Bstr value;
  // Text set on the control directly must show up as its accessible value.
  ASSERT_EQ(edit->get_accValue(Id(CHILDID_SELF), value.put()), S_OK);
  EXPECT_EQ(std::wstring(value.View()), L"k");

  const ComPtr<IAccessible> start = Find(ROLE_SYSTEM_PUSHBUTTON, L"开始采集");
  // Start's default action begins the run, as a click would.
  ASSERT_EQ(start->accDoDefaultAction(Id(CHILDID_SELF)), S_OK);
  const std::wstring finished = GbkToWide(FinishedStatusText());
  // Pumps messages until a static text named with the finished status turns up in the tree.
  ASSERT_TRUE(HeadlessWindow::PumpUntil([&] { return static_cast<bool>(FindByRoleAndName(root_.get(), ROLE_SYSTEM_STATICTEXT, finished)); }))
      << "the status line never said the task finished";

  const ComPtr<IAccessible> list = Find(ROLE_SYSTEM_LIST, L"ID 问题标题列表");
  std::vector<std::wstring> rows;
  LONG count = 0;
  ASSERT_EQ(list->get_accChildCount(&count), S_OK);
  // Child IDs run from 1 to the count; only list-item children are kept, and any other kind is
  // skipped.
  for (LONG id = 1; id <= count; ++id) {
    if (RoleOf(list.get(), id) == ROLE_SYSTEM_LISTITEM) rows.push_back(NameOf(list.get(), id));
  }
  // Each row is named by its ID and title joined by a space, numbered from 1 in the order the
  // titles came.
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"1 k-one", L"2 k-two", L"3 k-three"}));
  // The finished run must leave Start no longer unavailable.
  EXPECT_FALSE(StateOf(start.get()) & STATE_SYSTEM_UNAVAILABLE) << "Start is enabled again";
}

}  // namespace
}  // namespace tandrel

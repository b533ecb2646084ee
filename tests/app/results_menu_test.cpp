// The results list's context menu: its items and what the shell may open.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/results_menu.h"
#include "base/text_conversion.h"
#include "tests/app/harvest_test_support.h"

namespace tandrel {
namespace {

using testing::ScratchFile;

// Items as "text" or "text (off)", separators as "-", texts in UTF-8.
class RecordingMenu final : public ResultsMenuSink {
 public:
  void ClearItems() override { items.clear(); }
  void AddItem(std::string_view text, ResultsMenuAction, bool enabled) override {
    items.push_back(GbkToUtf8(text) + (enabled ? "" : " (off)"));
  }
  void AddSeparator() override { items.push_back("-"); }
  std::vector<std::string> items;
};

TEST(ResultsMenu, ItemsWithAccessKeysAndClearOffWhileRunning) {
  const struct {
    const char* name;
    ResultsMenuState state;
    std::vector<std::string> items;
  } cases[] = {
      {"empty list, no file", {},
       {"复制选中标题(&C) (off)", "全选(&A) (off)", "-", "打开输出文件(&O) (off)", "打开所在文件夹(&F) (off)", "-",
        "清空列表(&L) (off)"}},
      {"rows selected, idle", {.anyRows = true, .anySelected = true, .fileOpenable = true, .folderOpenable = true},
       {"复制选中标题(&C)", "全选(&A)", "-", "打开输出文件(&O)", "打开所在文件夹(&F)", "-", "清空列表(&L)"}},
      {"running", {.running = true, .anyRows = true, .anySelected = true},
       {"复制选中标题(&C)", "全选(&A)", "-", "打开输出文件(&O) (off)", "打开所在文件夹(&F) (off)", "-",
        "清空列表(&L) (off)"}},
  };
  for (const auto& c : cases) {
    RecordingMenu menu;
    menu.items = {"stale"};
    FillResultsMenu(menu, c.state);
    EXPECT_EQ(menu.items, c.items) << c.name;
  }
}

TEST(ResultsMenu, OnlyAnExistingTextFileAndAnExistingFolderAreOpened) {
  ScratchFile text("open");  // a .txt in the temporary folder
  text.Write("x\r\n");
  const std::wstring folder = text.Path().substr(0, text.Path().find_last_of(L'\\'));
  EXPECT_EQ(OutputFileToOpen(text.Path()), text.Path());
  EXPECT_EQ(OutputFolderToOpen(text.Path()), folder);

  const std::wstring program = folder + L"\\tandrel-open-test.exe";
  CopyFileW(text.Path().c_str(), program.c_str(), FALSE);
  EXPECT_EQ(OutputFileToOpen(program), L"");  // a program is never started
  DeleteFileW(program.c_str());
  const std::wstring refused[] = {
      folder + L"\\no-such-file.txt",  // missing
      L"titles.txt",                    // no full path: would be looked up
      folder,                           // a folder named as the file
      L"C:\\no\\such\\folder\\t.txt",
  };
  for (const std::wstring& path : refused) EXPECT_EQ(OutputFileToOpen(path), L"") << WideToUtf8(path);
  EXPECT_EQ(OutputFolderToOpen(L"titles.txt"), L"");
  EXPECT_EQ(OutputFolderToOpen(L"C:\\no\\such\\folder\\t.txt"), L"");
  EXPECT_EQ(OutputFolderToOpen(folder + L"\\new.txt"), folder);  // the file need not exist yet
}

TEST(ResultsMenu, TextExtensionsInAnyCaseAreOpened) {
  ScratchFile text("case");
  text.Write("x\r\n");
  // Another name than the scratch file's: the file system may ignore case too.
  const std::wstring stem = text.Path().substr(0, text.Path().size() - 4) + L"-copy";
  for (const wchar_t* extension : {L".TXT", L".Csv", L".cSV"}) {
    const std::wstring path = stem + extension;
    CopyFileW(text.Path().c_str(), path.c_str(), FALSE);
    EXPECT_EQ(OutputFileToOpen(path), path) << WideToUtf8(extension);
    DeleteFileW(path.c_str());
  }
}

TEST(ResultsMenu, FolderOfAFileAtADrivesRootKeepsItsBackslash) {
  // "C:" alone would open the drive's current folder, not its root.
  const struct {
    const wchar_t* file;
    const wchar_t* folder;
  } cases[] = {
      {L"C:\\titles.txt", L"C:\\"},
      {L"C:/titles.txt", L"C:/"},
      {L"C:\\windows\\titles.txt", L"C:\\windows"},
  };
  for (const auto& c : cases) EXPECT_EQ(OutputFolderToOpen(c.file), c.folder) << WideToUtf8(c.file);
}

}  // namespace
}  // namespace tandrel

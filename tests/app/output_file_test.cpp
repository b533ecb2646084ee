// Appending titles to the output file: whole lines only, whoever else appends.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/harvest_run.h"
#include "base/kernel_handle.h"
#include "tests/app/harvest_test_support.h"

namespace tandrel {
namespace {

using testing::Gbk;
using testing::ScratchFile;

TEST(OutputFile, TitleNeverJoinsALineAlreadyThere) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"new file", "", "t\r\n"},
      {"ends with CR LF", "a\r\n", "a\r\nt\r\n"},
      {"ends with a lone LF", "a\n", "a\nt\r\n"},
      {"last line unended", "a", "a\r\nt\r\n"},
      {"ends with a lone CR", "a\r", "a\r\r\nt\r\n"},
  };
  for (const auto& c : cases) {
    ScratchFile file("append");
    if (!c.before.empty()) file.Write(c.before);
    EXPECT_TRUE(AppendTitleLine(file.Path(), "t")) << c.name;
    EXPECT_EQ(file.Bytes(), c.after) << c.name;
  }
}

TEST(OutputFile, PathOutsideGbkIsWrittenAsNamed) {
  ScratchFile file(std::wstring(L"append-\u00e9\u0e01"));
  ASSERT_TRUE(AppendTitleLine(file.Path(), Gbk("手机")));
  EXPECT_EQ(file.Bytes(), Gbk("手机") + "\r\n");
}

TEST(OutputFile, TwoProcessesAppendingAtOnceKeepEveryLineWhole) {
  constexpr int kLines = 10000;
  ScratchFile file("append-race");
  std::vector<KernelHandle> processes;
  for (const wchar_t* tag : {L"first", L"second"}) {
    std::wstring commandLine = L"\"" + testing::ProgramBesideTests(L"append_child.exe") + L"\" \"" + file.Path() +
                               L"\" " + tag + L" " + std::to_wstring(kLines);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &info))
        << GetLastError();
    KernelHandle thread(info.hThread);
    processes.emplace_back(info.hProcess);
  }
  for (const KernelHandle& process : processes) {
    ASSERT_EQ(WaitForSingleObject(process.get(), 240000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 0u);
  }
  // Every line is one whole title of one process, each title once, each
  // process's titles in its own order.
  std::istringstream lines(file.Bytes());
  std::map<std::string, int> next = {{"first", 0}, {"second", 0}};
  int bad = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t dash = line.find('-');
    const auto it = dash == std::string::npos ? next.end() : next.find(line.substr(0, dash));
    if (line.empty() || line.back() != '\r' || it == next.end() ||
        line.substr(dash + 1, line.size() - dash - 2) != std::to_string(it->second)) {
      if (++bad <= 5) ADD_FAILURE() << "line " << line;
      continue;
    }
    ++it->second;
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(next["first"], kLines);
  EXPECT_EQ(next["second"], kLines);
}

}  // namespace
}  // namespace tandrel

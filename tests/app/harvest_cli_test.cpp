// The console harvester as a user runs it: arguments, output streams, exit status.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "app/run_journal.h"
#include "base/kernel_handle.h"
#include "tests/app/harvest_test_support.h"
#include "tandrel_version.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"
#include "tools/search-demo/search_demo_service.h"

namespace tandrel {
namespace {

using testing::Gbk;
using testing::ResultPage;
using testing::ScratchFile;

// What one harvester run left behind: its exit code and the raw bytes it wrote to standard output
// and standard error. Both streams are captured through files, not pipes.
struct Outcome {
  DWORD exitCode = 0;
  std::string out;
  std::string err;
};

// The harvester executable is found relative to the test binary's folder.
std::wstring HarvesterPath() { return testing::ProgramBesideTests(L"..\\tools\\harvest-cli\\tandrel-harvest.exe"); }

// Opens a file whose handle a child process can inherit (bInheritHandle TRUE). It is shared for
// reading and writing, so the test can read the bytes back.
KernelHandle InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return KernelHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Runs the harvester with the given arguments and standard input bytes;
// `whileRunning` is given the process as soon as it has started.
Outcome RunHarvester(const std::vector<std::wstring>& args, const std::string& input = {},
                     const std::function<void(HANDLE process)>& whileRunning = {}) {
  // Standard input is written to a file first, so the child reads it to end-of-file without the
  // test feeding a pipe.
  ScratchFile in("cli-in"), out("cli-out"), err("cli-err");
  in.Write(input);
  Outcome outcome;
  {
    // The handles live only in this block, so they are closed before the files are read back
    // below.
    KernelHandle inFile = InheritableFile(in.Path(), GENERIC_READ, OPEN_EXISTING);
    KernelHandle outFile = InheritableFile(out.Path(), GENERIC_WRITE, CREATE_ALWAYS);
    KernelHandle errFile = InheritableFile(err.Path(), GENERIC_WRITE, CREATE_ALWAYS);
    // Every argument is quoted. An argument ending in a backslash would escape its closing quote,
    // which is why the tests trim that backslash from temp paths.
    std::wstring commandLine = L"\"" + HarvesterPath() + L"\"";
    for (const std::wstring& arg : args) commandLine += L" \"" + arg + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inFile.get();
    startup.hStdOutput = outFile.get();
    startup.hStdError = errFile.get();
    PROCESS_INFORMATION info{};
    // Inheritance TRUE passes the three file handles to the child; CREATE_NO_WINDOW keeps the
    // console program from opening a window.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info)) {
      ADD_FAILURE() << "cannot start the harvester, error " << GetLastError();
      return outcome;
    }
    // Owning both handles from here closes them on every way out of the block.
    KernelHandle process(info.hProcess);
    KernelHandle thread(info.hThread);
    // The callback runs before the wait, so it can press Ctrl+C, kill the process or release a
    // held file while the run is under way.
    if (whileRunning) whileRunning(process.get());
    // A run still going after 60 seconds is reported, then terminated with code 99, so the exit
    // code read below is a real end rather than a running process.
    if (WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the harvester did not end";
      TerminateProcess(process.get(), 99);
      WaitForSingleObject(process.get(), 10000);
    }
    GetExitCodeProcess(process.get(), &outcome.exitCode);
  }
  // Read only after the block, once the handles the test held on these files are closed.
  outcome.out = out.Bytes();
  outcome.err = err.Bytes();
  return outcome;
}

// Widens byte by byte, so it suits only ASCII text such as the server's address.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Presses Ctrl+C for the process as the console does: a new thread in it runs
// the system's control routine, which calls the process's handlers.
bool PressCtrlC(HANDLE process) {
  // The routine is looked up by name in kernel32; when it is not found the press reports false.
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
  if (routine == nullptr) return false;
  // The remote thread is started with CTRL_C_EVENT as its argument. Its handle is closed at once:
  // the press counts as made once the thread exists, not when the thread finishes.
  KernelHandle thread(CreateRemoteThread(process, nullptr, 0, routine, reinterpret_cast<void*>(CTRL_C_EVENT), 0, nullptr));
  return static_cast<bool>(thread);
}

// Runs of the stress test; TANDREL_HARVEST_STRESS_RUNS asks for more (scripts/stress-harvest.sh).
int StressRuns(int runs) {
  wchar_t text[16] = {};
  const DWORD length = GetEnvironmentVariableW(L"TANDREL_HARVEST_STRESS_RUNS", text, 16);
  if (length == 0 || length >= 16) return runs;
  const int asked = _wtoi(text);
  return asked > 0 ? asked : runs;
}

// Each test gets its own local HTTP server answering searches and a scratch output file.
class HarvestCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Answers by query: page 0 of 手机 has two titles, page 1 of x has one, and every other request
    // gets a result page with no titles.
    server_.SetHandler([](const RecordedRequest& request) {
      const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("");
      const std::string page = searchdemo::QueryValue(request.Query(), "pn").value_or("");
      std::vector<std::string> titles;
      if (page == "0" && word == "手机") titles = {"手机 没电了", "手机坏了..."};
      if (page == "1" && word == "x") titles = {"x1"};
      ScriptedResponse response = ScriptedResponse::Text(ResultPage(titles), 200, "application/json");
      // A slow word: a run searching it is surely still under way while its page is out.
      if (word == "慢") response.delay = std::chrono::milliseconds(300);
      return response;
    });
    ASSERT_TRUE(server_.Start());
  }

  // Every run points at the test server and the scratch output, with --wait-ms 0. Extra arguments
  // go after these.
  std::vector<std::wstring> Base(std::vector<std::wstring> more = {}) const {
    std::vector<std::wstring> args = {L"--base-url", Wide(server_.BaseUrl()), L"--output", output_.Path(),
                                      L"--wait-ms", L"0"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  HttpServer server_;
  // The scratch file passed as --output, read back to check what the run appended.
  ScratchFile output_{"cli-titles"};
};

// The same keywords at parallelism 1 and 8 must list and append identical titles, in keyword
// order.
TEST_F(HarvestCliTest, ListsTitlesOnStandardOutputInUtf8) {
  ScratchFile keywords("cli-keywords");
  keywords.Write(Gbk("手机\nx"));  // a lone LF separates lines too
  for (const wchar_t* parallel : {L"1", L"8"}) {
    SCOPED_TRACE(parallel);
    // Requests and the output file are cleared so each parallelism starts from the same state.
    server_.ClearRequests();
    output_.Write("");
    const Outcome outcome = RunHarvester(Base({L"--keywords", keywords.Path(), L"--parallel", parallel}));
    EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
    // Standard output numbers the listed titles in UTF-8: 手机 没电了 is listed without its space, and
    // 手机坏了... is not listed at all.
    EXPECT_EQ(outcome.out, "1\t手机没电了\n2\tx1\n");
    EXPECT_EQ(outcome.err,
              "运行状态：正在采集第【1】个关键词【手机】，请稍后......\n"
              "运行状态：正在采集第【2】个关键词【x】，请稍后......\n"
              "运行状态：任务完成\n");
    // The output file gets the same titles in GBK, with CRLF line ends.
    EXPECT_EQ(output_.Bytes(), Gbk("手机没电了") + "\r\n" + "x1\r\n");
    // The title cut short was searched though never listed.
    bool searched = false;
    // Titles found are searched as words in turn, so the server must have seen 手机坏了... as a q
    // value.
    for (const RecordedRequest& request : server_.Requests()) {
      searched = searched || searchdemo::QueryValue(request.Query(), "q") == "手机坏了...";
    }
    EXPECT_TRUE(searched);
  }
}

TEST_F(HarvestCliTest, Utf8KeywordsFromStandardInput) {
  // The leading EF BB BF is a UTF-8 byte order mark and the line ends in CRLF; neither may become
  // part of the keyword.
  const Outcome outcome = RunHarvester(Base({L"--utf8"}), "\xEF\xBB\xBF手机\r\n");
  EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
  EXPECT_EQ(outcome.out, "1\t手机没电了\n");
}

// With no keywords nothing is requested, and the run ends with status 0.
TEST_F(HarvestCliTest, EmptyKeywordsFinishAtOnce) {
  const Outcome outcome = RunHarvester(Base(), "");
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(server_.RequestCount(), 0u);
}

// The output path is the temp folder itself. Titles still reach standard output, exit status 6
// marks titles left unwritten, and the final status line is not the completed one.
TEST_F(HarvestCliTest, UnwritableOutputIsReportedAndTheRunGoesOn) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);  // a folder cannot be opened as a file
  std::wstring path(folder);
  if (!path.empty() && path.back() == L'\\') path.pop_back();  // a backslash before the closing quote escapes it
  // --output-wait 1 bounds how long the run waits for the output file before giving up on it.
  std::vector<std::wstring> args = {L"--base-url", Wide(server_.BaseUrl()), L"--output", path, L"--output-wait", L"1"};
  const Outcome outcome = RunHarvester(args, Gbk("手机"));
  EXPECT_EQ(outcome.exitCode, 6u);
  EXPECT_EQ(outcome.out, "1\t手机没电了\n");
  EXPECT_NE(outcome.err.find("1 title did not reach the output file"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("运行状态：采集结束，但"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("任务完成"), std::string::npos) << outcome.err;
}

// The file held open without sharing by another program while the run lists.
TEST_F(HarvestCliTest, AHeldOutputFileIsWaitedForUpToTheOutputWait) {
  // In the first case the file is released about 3 seconds into the run, within a wait of 30, so
  // the waiting title lands after the old line and the run exits 0. In the second case the file is
  // held until the run ends, past a wait of 1, so the file keeps only old and the run exits 6.
  const struct {
    const char* name;
    const wchar_t* outputWait;
    bool holdToTheEnd;
    DWORD exitCode;
    std::string file;
  } cases[] = {
      {"let go of within the wait", L"30", false, 0, "old\r\n" + Gbk("手机没电了") + "\r\n"},
      {"held past the wait", L"1", true, 6, "old\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    output_.Write("old\r\n");
    // Share mode 0 refuses every other open of the file; that is how another program holding it is
    // simulated.
    KernelHandle held(CreateFileW(output_.Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    const Outcome outcome = RunHarvester(Base({L"--output-wait", c.outputWait}), Gbk("手机"), [&](HANDLE process) {
      // Waiting on the process doubles as a sleep: it returns when the run ends or the timeout
      // passes, and the file is released either way.
      WaitForSingleObject(process, c.holdToTheEnd ? 60000 : 3000);
      held.reset();
    });
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
    EXPECT_EQ(outcome.out, "1\t手机没电了\n");
    EXPECT_EQ(output_.Bytes(), c.file);
    // Both cases must report the held file with its one waiting title; only the released case
    // reports that title written.
    EXPECT_NE(outcome.err.find("运行状态：采集结束，但输出文件被占用，1 条标题等待写入"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("任务完成"), std::string::npos) << outcome.err;
    const bool written = outcome.err.find("运行状态：等待的 1 条标题已写入") != std::string::npos;
    EXPECT_EQ(written, !c.holdToTheEnd) << outcome.err;
  }
}

// Each bad command line must exit 2, with standard error starting with tandrel-harvest: and the
// named problem, then the usage line. Nothing may appear on standard output and no request may be
// made. The --name=value form reaches the same checks, and --version followed by other arguments
// counts as unknown.
TEST_F(HarvestCliTest, BadArgumentsNameTheArgumentAndPrintUsage) {
  const std::wstring url = Wide(server_.BaseUrl());
  const std::wstring out = output_.Path();
  const struct {
    std::vector<std::wstring> args;
    std::string error;
  } cases[] = {
      {{}, "--base-url is missing"},
      {{L"--output", out}, "--base-url is missing"},
      {{L"--base-url", url}, "--output is missing"},
      {{L"--base-url", L"ftp://127.0.0.1:1", L"--output", out}, "--base-url must be an http:// or https:// address"},
      {{L"--base-url", url, L"--output", out, L"--wait-ms", L"-1"}, "--wait-ms must be a whole number"},
      {{L"--base-url", url, L"--output", out, L"--wait-ms"}, "--wait-ms needs a value"},
      {{L"--base-url", url, L"--output", out, L"--parallel", L"0"}, "--parallel must be a whole number from 1 to 16"},
      {{L"--base-url", url, L"--output", out, L"--parallel=17"}, "--parallel must be a whole number from 1 to 16"},
      {{L"--base-url", url, L"--output", out, L"--bogus"}, "unknown argument --bogus"},
      {{L"--base-url", url, L"--output", out, L"--utf8=yes"}, "--utf8 takes no value"},
      {{L"--base-url", url, L"--output", out, L"--new-only=1"}, "--new-only takes no value"},
      {{L"--base-url", url, L"--output", out, L"--output-encoding", L"latin1"}, "--output-encoding must be gbk or utf-8"},
      {{L"--base-url", url, L"--output", out, L"--keywords", L"Z:\\no\\such\\file.txt"}, "cannot read the keywords"},
      {{L"--base-url", url, L"--output", out, L"--proxy", L"127.0.0.1"}, "--proxy must be system, direct or HOST:PORT"},
      {{L"--base-url", url, L"--output", out, L"--proxy=socks5://h:1"}, "--proxy must be system, direct or HOST:PORT"},
      {{L"--version", L"--base-url", url}, "unknown argument --version"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunHarvester(c.args);
    EXPECT_EQ(outcome.exitCode, 2u) << outcome.err;
    // rfind at position 0 checks that the error text starts the stream.
    EXPECT_EQ(outcome.err.rfind("tandrel-harvest: " + c.error, 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find("usage: tandrel-harvest --base-url URL --output FILE"), std::string::npos);
    EXPECT_EQ(outcome.out, "");
  }
  // Argument errors are found before any search is made.
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(HarvestCliTest, VersionIsTheBuildsOwnOnStandardOutput) {
  // The version line goes to standard output; standard error stays empty and no request is made.
  const Outcome outcome = RunHarvester({L"--version"});
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.out, "tandrel-harvest " + std::string(kTandrelVersion) + "\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(server_.RequestCount(), 0u);
}

// Through a proxy the run gives what it gives directly; a dead one is named as the proxy.
TEST_F(HarvestCliTest, ProxyArgumentCarriesTheRunThroughTheProxy) {
  // The site by another name than the proxy's, which Wine's WinHTTP needs.
  const auto Base = [&](std::vector<std::wstring> more) {
    // This Base shadows the fixture's and names the server as localhost with its port, instead of
    // using BaseUrl.
    std::vector<std::wstring> args = {L"--base-url", L"http://localhost:" + std::to_wstring(server_.Port()),
                                      L"--output", output_.Path(), L"--wait-ms", L"0"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // A direct run first gives the request count that the proxied run must match.
  const Outcome direct = RunHarvester(Base({L"--proxy", L"direct"}), Gbk("手机"));
  ASSERT_EQ(direct.exitCode, 0u) << direct.err;
  const std::size_t directRequests = server_.RequestCount();
  HttpServer proxy;
  // The second server forwards each request it receives, acting as the proxy.
  proxy.SetHandler(ForwardRequest);
  ASSERT_TRUE(proxy.Start());
  output_.Write("");
  const Outcome proxied = RunHarvester(Base({L"--proxy", L"http://127.0.0.1:" + std::to_wstring(proxy.Port())}), Gbk("手机"));
  EXPECT_EQ(proxied.exitCode, 0u) << proxied.err;
  EXPECT_EQ(proxied.out, direct.out);
  // Every request of the proxied run went through the proxy.
  EXPECT_EQ(proxy.RequestCount(), directRequests);
  const std::uint16_t deadPort = proxy.Port();
  // Once the proxy is stopped its port refuses connections. The third run cannot reach the proxy
  // (12029) and, with --retries 0, exits 3 without retrying.
  proxy.Stop();
  const Outcome dead = RunHarvester(Base({L"--proxy", L"127.0.0.1:" + std::to_wstring(deadPort), L"--retries", L"0"}),
                                    Gbk("手机"));
  EXPECT_EQ(dead.exitCode, 3u) << dead.err;
  EXPECT_TRUE(dead.err.ends_with("运行状态：任务失败，所有搜索均失败（无法连接代理服务器 12029）\n")) << dead.err;
}

// A server that is started and then stopped leaves an address nothing answers on. The run lists
// nothing and exits 3, reporting the failed search and then the status that every search failed.
TEST_F(HarvestCliTest, DeadServiceIsReportedWithItsOwnExitStatus) {
  HttpServer closed;
  ASSERT_TRUE(closed.Start());
  const std::wstring url = Wide(closed.BaseUrl());
  closed.Stop();
  const Outcome outcome =
      RunHarvester({L"--base-url", url, L"--output", output_.Path(), L"--wait-ms", L"0"}, Gbk("手机"));
  EXPECT_EQ(outcome.exitCode, 3u) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("运行状态：搜索失败（无法连接服务器 12029），搜索词【手机】\n"), std::string::npos) << outcome.err;
  EXPECT_TRUE(outcome.err.ends_with("运行状态：任务失败，所有搜索均失败（无法连接服务器 12029）\n")) << outcome.err;
}

TEST_F(HarvestCliTest, NewOnlyInUtf8ListsAndAppendsOnlyNewTitlesWithoutAProgressLine) {
  // The output starts with a UTF-8 BOM and already holds 手机没电了. --new-only lists and appends only
  // x1.
  output_.Write("\xEF\xBB\xBF" "手机没电了\r\n");
  const Outcome outcome = RunHarvester(Base({L"--new-only", L"--output-encoding", L"utf-8"}), Gbk("x"));
  EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
  EXPECT_EQ(outcome.out, "1\tx1\n");
  EXPECT_EQ(output_.Bytes(), "\xEF\xBB\xBF" "手机没电了\r\nx1\r\n");
  // Standard error is a file: the status lines only, as always.
  EXPECT_EQ(outcome.err, "运行状态：正在采集第【1】个关键词【x】，请稍后......\n运行状态：任务完成\n");

  // The second run omits --output-encoding, yet the file stays byte for byte unchanged because no
  // title is new.
  const Outcome again = RunHarvester(Base({L"--new-only"}), Gbk("x"));
  EXPECT_EQ(again.exitCode, 0u) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(output_.Bytes(), "\xEF\xBB\xBF" "手机没电了\r\nx1\r\n");
}

// With --new-only the output must be read first; when it cannot be read, the run exits 4 before
// any request.
TEST_F(HarvestCliTest, NewOnlyWithAnUnreadableOutputDoesNotStart) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);  // a folder cannot be read as a file
  std::wstring path(folder);
  if (!path.empty() && path.back() == L'\\') path.pop_back();  // a backslash before the closing quote escapes it
  const Outcome outcome =
      RunHarvester({L"--base-url", Wide(server_.BaseUrl()), L"--output", path, L"--new-only"}, Gbk("手机"));
  EXPECT_EQ(outcome.exitCode, 4u) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err.rfind("运行状态：无法读取输出文件，任务未开始 ", 0), 0u) << outcome.err;
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(HarvestCliTest, OutputPathOutsideGbkIsWritten) {
  // U+00E9 and U+0E01 have no GBK form; a path squeezed through GBK would name another file.
  ScratchFile output(std::wstring(L"cli-\u00e9\u0e01"));
  // The file must appear under its real wide name, with the title in GBK.
  const Outcome outcome = RunHarvester(
      {L"--base-url", Wide(server_.BaseUrl()), L"--output", output.Path(), L"--wait-ms", L"0"}, Gbk("手机"));
  EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
  EXPECT_EQ(output.Bytes(), Gbk("手机没电了") + "\r\n");
}

// Short runs back to back, one request at a time or eight, some stopped by
// Ctrl+C while a page is out: every one ends with its own exit status, never
// with a crash on the way out.
TEST_F(HarvestCliTest, ShortRunsBackToBackAlwaysEndWithTheirExitStatus) {
  ScratchFile keywords("cli-stress-keywords");
  keywords.Write(Gbk("手机\r\n\r\nx\r\n"));  // the empty line lets every title pass
  ScratchFile slow("cli-stress-slow");
  slow.Write(Gbk("慢\r\n手机\r\n"));
  // Twelve runs unless the environment asks for more.
  const int runs = StressRuns(12);
  int clean = 0;
  for (int i = 0; i < runs; ++i) {
    // Of every four runs the first two finish and the last two are stopped, while parallelism
    // alternates 1, 8. So run 0 finishes at 1, run 1 finishes at 8, run 2 is stopped at 1, and run
    // 3 is stopped at 8.
    const bool stopped = i % 4 >= 2;
    const wchar_t* parallel = i % 2 == 0 ? L"1" : L"8";
    server_.ClearRequests();
    bool pressed = false;
    const Outcome outcome = RunHarvester(
        Base({L"--keywords", stopped ? slow.Path() : keywords.Path(), L"--parallel", parallel}), {},
        [&](HANDLE process) {
          if (!stopped) return;
          // Stopped while the slow page is out.
          pressed = server_.WaitForRequests(1, std::chrono::seconds(20)) && PressCtrlC(process);
        });
    // A stopped run must exit 130 and a finished one 0, each ending with its own last status line.
    // Any other end is reported with the run's standard error.
    const DWORD expected = stopped ? 130u : 0u;
    const char* const lastStatus = stopped ? "运行状态：任务停止\n" : "运行状态：任务完成\n";
    if (outcome.exitCode == expected && outcome.err.ends_with(lastStatus)) {
      ++clean;
    } else {
      ADD_FAILURE() << "run " << i + 1 << (stopped ? " (stopped" : " (finished") << ", --parallel "
                    << (i % 2 == 0 ? 1 : 8) << "): exit status " << outcome.exitCode
                    << (stopped && !pressed ? ", Ctrl+C not pressed" : "") << "\n" << outcome.err;
    }
  }
  // The count of clean ends is printed even when every run passes.
  std::printf("clean ends: %d of %d runs\n", clean, runs);
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

TEST_F(HarvestCliTest, RetriesByDefaultAndExitsOnItsOwnWhenTheSiteRefusesIt) {
  // Out-of-range and non-numeric --retries values are rejected before any request.
  for (const wchar_t* bad : {L"6", L"-1", L"two"}) {
    const Outcome outcome = RunHarvester(Base({L"--retries", bad}));
    EXPECT_EQ(outcome.exitCode, 2u);
    EXPECT_EQ(outcome.err.rfind("tandrel-harvest: --retries must be a whole number from 0 to 5", 0), 0u) << outcome.err;
  }
  EXPECT_EQ(server_.RequestCount(), 0u);

  // A site that asks for a moment: the page comes on the retry.
  server_.Enqueue(ScriptedResponse::Text("busy", 503).Header("Retry-After: 0"));
  // Without --retries the run retries on its own. The queued 503 with Retry-After: 0 answers
  // first, the retry gets the handler's page, and the status line shows a 0-second wait.
  const Outcome retried = RunHarvester(Base(), Gbk("手机"));
  EXPECT_EQ(retried.exitCode, 0u) << retried.err;
  EXPECT_EQ(retried.out, "1\t手机没电了\n");
  EXPECT_NE(retried.err.find("运行状态：搜索失败（网站出错 HTTP 503），0 秒后重试，搜索词【手机】\n"), std::string::npos);
  EXPECT_TRUE(retried.err.ends_with("运行状态：任务完成\n")) << retried.err;

  // A site that sends every search to its verification page.
  server_.ClearRequests();
  server_.SetHandler([](const RecordedRequest&) { return ScriptedResponse::Redirect("/verify?token=1"); });
  const Outcome refused = RunHarvester(Base({L"--retries", L"0"}), Gbk("手机"));
  EXPECT_EQ(refused.exitCode, 5u) << refused.err;
  EXPECT_TRUE(refused.err.ends_with("运行状态：任务中止，网站要求验证 (" + server_.BaseUrl().substr(7) + "/verify)\n"))
      << refused.err;
  // The page after the third may have gone out while the third was judged.
  EXPECT_GE(server_.RequestCount(), 3u);
  EXPECT_LE(server_.RequestCount(), 4u);
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

using testing::Utf8;

// Runs of the console harvester that keep their state in a folder of the
// test's own (as %LOCALAPPDATA% names it), against the demo search service.
class HarvestCliResumeTest : public HarvestCliTest {
 protected:
  // The state folder is unique to the test process. LOCALAPPDATA points at it for the children,
  // which inherit this environment, and the old value is kept for restoring.
  void SetUp() override {
    HarvestCliTest::SetUp();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"tandrel-state-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    wchar_t old[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", old, MAX_PATH);
    // A value of MAX_PATH characters or more is not kept, and TearDown then removes the variable
    // instead of restoring it.
    if (length > 0 && length < MAX_PATH) oldLocalAppData_ = std::wstring(old, length);
    SetEnvironmentVariableW(L"LOCALAPPDATA", folder_.c_str());
    // The state file's path is computed only after LOCALAPPDATA has been changed.
    stateFile_ = RunStateFile(RunStateFolder(), output_.Path());
    // The demo search service replaces the fixture's handler for these tests.
    server_.SetHandler([](const RecordedRequest& request) { return searchdemo::SearchAnswer(request); });
  }
  void TearDown() override {
    // Passing null removes the variable when no old value was kept.
    SetEnvironmentVariableW(L"LOCALAPPDATA", oldLocalAppData_ ? oldLocalAppData_->c_str() : nullptr);
    // A killed run leaves its state file behind; it is removed here.
    DeleteFileW(stateFile_.c_str());
    HarvestCliTest::TearDown();
  }

  // Loads the saved state, failing the test when loading reports a fault; empty when nothing was
  // saved.
  [[nodiscard]] std::optional<RunState> Saved() const {
    SavedRun saved = LoadSavedRun(stateFile_);
    EXPECT_FALSE(saved.fault.has_value());
    return saved.state;
  }
  // The targets of the requests the server recorded, in the order Requests returns them.
  [[nodiscard]] std::vector<std::string> RequestTargets() const {
    std::vector<std::string> targets;
    for (const RecordedRequest& request : server_.Requests()) targets.push_back(request.target);
    return targets;
  }

  std::wstring folder_;
  std::optional<std::wstring> oldLocalAppData_;
  std::wstring stateFile_;
};

// The promise: killed at any point (TerminateProcess, as a crash or a power
// cut ends it) and continued with --resume, the run ends as the run that was
// never killed, and no page answered before a kill is asked again.
TEST_F(HarvestCliResumeTest, KilledRunsContinuedEndAsTheRunNeverKilled) {
  // The output starts with a UTF-8 BOM and the second title of 冰箱's first result page, so
  // --new-only begins with one title already known.
  const std::string starting = std::string(kUtf8ByteOrderMark) + searchdemo::ResultTitles("冰箱", 0).at(1) + "\r\n";
  const std::string keywords = Gbk("冰箱\r\n手机");
  const std::vector<std::wstring> common = {L"--new-only", L"--output-encoding", L"utf-8"};
  // Never killed, one page at a time: its requests are the crawl's order.
  output_.Write(starting);
  std::vector<std::wstring> once = Base(common);
  once.insert(once.end(), {L"--parallel", L"1"});
  // The reference run, one request at a time, fixes the page order and the final file that every
  // resumed run must match. More than 60 requests keep the kill points below inside the crawl.
  const Outcome reference = RunHarvester(once, keywords);
  ASSERT_EQ(reference.exitCode, 0u) << reference.err;
  const std::string referenceFile = output_.Bytes();
  const std::vector<std::string> order = RequestTargets();
  ASSERT_GT(order.size(), 60u);
  EXPECT_EQ(GetFileAttributesW(stateFile_.c_str()), INVALID_FILE_ATTRIBUTES) << "a finished run keeps its state";

  output_.Write(starting);
  std::vector<std::wstring> eight = Base(common);
  eight.insert(eight.end(), {L"--parallel", L"8"});
  std::vector<std::wstring> resumed = eight;
  resumed.push_back(L"--resume");
  std::optional<RunState> saved;
  // Kill points count the requests the server has seen since the last clear: 2, a third of the
  // crawl, 9, and a quarter of it. With 90 reference requests, for example, they are 2, 30, 9 and
  // 22. The first run starts fresh at parallelism 8; each later run resumes the saved state.
  for (const std::size_t killAt : {std::size_t{2}, order.size() / 3, std::size_t{9}, order.size() / 4}) {
    SCOPED_TRACE(killAt);
    server_.ClearRequests();
    const Outcome killed = RunHarvester(saved ? resumed : eight, keywords, [&](HANDLE process) {
      EXPECT_TRUE(server_.WaitForRequests(killAt, std::chrono::seconds(30)));
      TerminateProcess(process, 99);
    });
    // Exit code 99 shows that the kill ended the run, not a normal finish.
    ASSERT_EQ(killed.exitCode, 99u) << "ended before the kill\n" << killed.err;
    // Each resumed run must request only pages from the reference order that lie after the saved
    // request count.
    if (saved) testing::ExpectPagesAfter(saved->counters.requests, order, RequestTargets(), false);
    saved = Saved();
    ASSERT_TRUE(saved.has_value());
  }
  server_.ClearRequests();
  // The final resume runs to the end and must match the reference: the remaining pages, the file
  // bytes, the listed titles and the final status. It must also leave no state file.
  const Outcome finished = RunHarvester(resumed, keywords);
  EXPECT_EQ(finished.exitCode, 0u) << finished.err;
  testing::ExpectPagesAfter(saved->counters.requests, order, RequestTargets(), true);
  EXPECT_EQ(output_.Bytes(), referenceFile);
  EXPECT_EQ(finished.out, reference.out) << "not the same listed titles";
  EXPECT_TRUE(finished.err.ends_with("运行状态：任务完成\n")) << finished.err;
  EXPECT_EQ(GetFileAttributesW(stateFile_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(HarvestCliResumeTest, ResumeRefusesWhatItCannotGoOnWith) {
  const std::string keywords = Gbk("冰箱");
  std::vector<std::wstring> resume = Base({L"--resume"});
  // Nothing saved yet.
  Outcome outcome = RunHarvester(resume, keywords);
  // With no state file saved, the message names the output path, converted through GBK and shown
  // in UTF-8.
  EXPECT_EQ(outcome.exitCode, 2u);
  EXPECT_EQ(outcome.err, "tandrel-harvest: there is no stopped run for " + Utf8(WideToGbk(output_.Path())) +
                             " to go on with\n");

  // A stopped run to refuse.
  const Outcome killed = RunHarvester(Base(), keywords, [&](HANDLE process) {
    // Killed six requests in, so that a saved state exists to test the refusals against.
    EXPECT_TRUE(server_.WaitForRequests(6, std::chrono::seconds(30)));
    TerminateProcess(process, 99);
  });
  ASSERT_EQ(killed.exitCode, 99u);
  // The raw state bytes are kept so a damaged copy can be written later.
  const std::string stateBytes = [&] {
    std::ifstream in(std::filesystem::path(stateFile_), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_FALSE(stateBytes.empty());
  const std::string before = output_.Bytes();
  server_.ClearRequests();
  struct Case {
    const char* name;
    std::vector<std::wstring> args;
    std::string keywords;
    std::string error;
  };
  // A resume against another base URL is refused, and the message names the URL the stopped run
  // searched.
  std::vector<std::wstring> otherAddress = {L"--base-url", L"http://127.0.0.1:1", L"--output", output_.Path(),
                                            L"--resume"};
  const Case cases[] = {
      {"other keywords", resume, Gbk("手机"), "has other keywords; give the same keywords, or run without --resume"},
      {"another address", otherAddress, keywords, "searched " + server_.BaseUrl() + "; give that --base-url"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outcome = RunHarvester(c.args, c.keywords);
    EXPECT_EQ(outcome.exitCode, 2u);
    EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_EQ(output_.Bytes(), before);

  // A damaged state is set aside, and the message names where.
  std::string damaged = stateBytes;
  // Flipping one bit at byte 20 damages the state. The resume must refuse, move the file aside
  // with the .bad1 suffix and name that path.
  damaged[20] ^= 0x10;
  {
    std::ofstream out(std::filesystem::path(stateFile_), std::ios::binary | std::ios::trunc);
    out << damaged;
  }
  outcome = RunHarvester(resume, keywords);
  EXPECT_EQ(outcome.exitCode, 2u);
  EXPECT_NE(outcome.err.find("is damaged and cannot be continued; it was set aside as " +
                             Utf8(WideToGbk(stateFile_)) + ".bad1"),
            std::string::npos)
      << outcome.err;
  // The damaged file no longer sits at its own path.
  EXPECT_EQ(GetFileAttributesW(stateFile_.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileW((stateFile_ + L".bad1").c_str());

  // Without --resume a run starts anew, as it always did.
  outcome = RunHarvester(Base(), keywords);
  EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
}

}  // namespace
}  // namespace tandrel

// The same crawl (no pause, the loopback search service) through the
// command-line harvester and through the main window:
//   window_vs_cli_harvest   seconds until the last title is in the output file,
//                           the window (from the click on Start) / tandrel-harvest
//                           (from its launch); the median of paired rounds
// Both output files must be the same bytes. Runs the real programs of the
// build (app/Tandrel.exe, tools/harvest-cli/tandrel-harvest.exe), so it needs
// the display the benchmark session provides; run from the build directory.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/kernel_handle.h"
#include "base/text_conversion.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_service.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kKeywordUtf8[] = "怎么";  // a few hundred titles over many search words
constexpr wchar_t kKeywordWide[] = L"怎么";
constexpr POINT kKeywordBox{337, 100};
constexpr POINT kStartButton{337, 197};
constexpr auto kRoundLimit = 120s;

std::string ReadAll(const std::wstring& path) {
  tandrel::KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes;
  if (!file) return bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

void WriteAll(const std::wstring& path, std::string_view bytes) {
  tandrel::KernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                         nullptr));
  DWORD written = 0;
  if (file) WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::size_t LineCount(const std::wstring& path) {
  const std::string bytes = ReadAll(path);
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

std::optional<std::uint64_t> FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Seconds from `start` until the file holds `bytes` bytes (its last title's
// line is complete); nullopt on time-out. Only the size is looked at, one
// call a look, so that the watching takes little from either side; the
// bytes themselves are compared once the round is over.
std::optional<double> WaitForBytes(const std::wstring& path, std::uint64_t bytes, Clock::time_point start) {
  while (Clock::now() - start < kRoundLimit) {
    if (FileSize(path).value_or(0) >= bytes) return std::chrono::duration<double>(Clock::now() - start).count();
    Sleep(2);
  }
  return std::nullopt;
}

// Returns once the server has had no request for a while.
void WaitForQuiet(const tandrel::HttpServer& server) {
  std::size_t seen = server.RequestCount();
  for (int quiet = 0; quiet < 30;) {
    Sleep(10);
    const std::size_t now = server.RequestCount();
    quiet = now == seen ? quiet + 1 : 0;
    seen = now;
  }
}

// Starts a program whose standard handles lead nowhere.
tandrel::KernelHandle Launch(std::wstring commandLine, const std::wstring& directory) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const tandrel::KernelHandle nowhere(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  &inherit, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere.get();
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, directory.c_str(), &startup,
                      &info)) {
    return {};
  }
  tandrel::KernelHandle thread(info.hThread);
  return tandrel::KernelHandle(info.hProcess);
}

// A left click at a client point, as the window receives it from the mouse.
void Click(HWND window, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  PostMessageW(window, WM_MOUSEMOVE, 0, where);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  PostMessageW(window, WM_LBUTTONUP, 0, where);
}

HWND WaitForWindow() {
  for (int i = 0; i < 600; ++i) {
    if (HWND window = FindWindowW(nullptr, L"Tandrel"); window != nullptr && IsWindowVisible(window)) return window;
    Sleep(50);
  }
  return nullptr;
}

std::wstring FullPath(const std::wstring& relative) {
  wchar_t full[MAX_PATH];
  const DWORD n = GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH ? std::wstring(full, n) : relative;
}

}  // namespace

int main() {
  tandrel::HttpServer server;
  server.SetHandler(&tandrel::searchdemo::SearchAnswer);
  if (!server.Start()) {
    std::printf("# the loopback server did not start\n");
    return 1;
  }

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"tandrel-bench-window";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring program = folder + L"\\Tandrel.exe";
  if (!CopyFileW(FullPath(L"app\\Tandrel.exe").c_str(), program.c_str(), FALSE)) {
    std::printf("# app\\Tandrel.exe not found: run from the build directory\n");
    return 1;
  }
  const std::string ini = "[search]\r\naddress=" + server.BaseUrl() + "\r\npause=0\r\n[output]\r\nfile=titles.txt\r\n";
  WriteAll(folder + L"\\Tandrel.ini", ini);
  const std::wstring keywords = folder + L"\\keywords.txt";
  WriteAll(keywords, std::string(kKeywordUtf8) + "\n");
  const std::wstring windowTitles = folder + L"\\titles.txt";
  const std::wstring cliTitles = folder + L"\\cli.txt";
  const std::wstring harvester = FullPath(L"tools\\harvest-cli\\tandrel-harvest.exe");
  const std::wstring cliCommand = L"\"" + harvester + L"\" --base-url " + tandrel::Utf8ToWide(server.BaseUrl()) +
                                  L" --output \"" + cliTitles + L"\" --wait-ms 0 --utf8 --keywords \"" + keywords +
                                  L"\"";

  // The harvester's own run tells how many titles the crawl lists.
  auto runCli = [&]() -> std::optional<double> {
    DeleteFileW(cliTitles.c_str());
    const auto start = Clock::now();
    tandrel::KernelHandle process = Launch(cliCommand, folder);
    if (!process) return std::nullopt;
    WaitForSingleObject(process.get(), 120000);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  if (!runCli()) {
    std::printf("# tandrel-harvest did not run\n");
    return 1;
  }
  const std::size_t titles = LineCount(cliTitles);
  const std::string expected = ReadAll(cliTitles);
  if (titles < 100) {
    std::printf("# the crawl lists only %zu titles\n", titles);
    return 1;
  }

  tandrel::KernelHandle app = Launch(L"\"" + program + L"\"", folder);
  HWND window = app ? WaitForWindow() : nullptr;
  if (window == nullptr) {
    std::printf("# the main window did not appear\n");
    return 1;
  }
  Sleep(1500);  // the opening effect
  Click(window, kKeywordBox);
  for (const wchar_t* c = kKeywordWide; *c != 0; ++c) PostMessageW(window, WM_CHAR, *c, 1);

  std::vector<double> ratios;
  double bestCli = 1e30;
  double bestWindow = 1e30;
  bool same = true;
  for (int round = 0; round < 3; ++round) {
    DeleteFileW(cliTitles.c_str());
    const auto cliStart = Clock::now();
    tandrel::KernelHandle process = Launch(cliCommand, folder);
    const std::optional<double> cli = WaitForBytes(cliTitles, expected.size(), cliStart);
    if (process) WaitForSingleObject(process.get(), 120000);

    DeleteFileW(windowTitles.c_str());
    const auto windowStart = Clock::now();
    Click(window, kStartButton);
    const std::optional<double> shown = WaitForBytes(windowTitles, expected.size(), windowStart);
    if (!cli || !shown) {
      std::printf("# a round timed out (%s)\n", cli ? "window" : "tandrel-harvest");
      TerminateProcess(app.get(), 1);
      return 1;
    }
    // After its last title a run still searches the words that list nothing
    // new; the next round starts once it has ended (and Start is enabled
    // again), so that no round runs beside the other side's tail.
    WaitForQuiet(server);
    same = same && ReadAll(windowTitles) == expected && ReadAll(cliTitles) == expected;
    ratios.push_back(*shown / *cli);
    bestCli = std::min(bestCli, *cli);
    bestWindow = std::min(bestWindow, *shown);
    std::printf("# round %d: tandrel-harvest %.3f s, window %.3f s\n", round + 1, *cli, *shown);
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(app.get(), 10000) != WAIT_OBJECT_0) TerminateProcess(app.get(), 1);
  if (!same) {
    std::printf("# the window's titles differ from the harvester's\n");
    return 1;
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("# %zu titles: best %.3f s tandrel-harvest, %.3f s window\n", titles, bestCli, bestWindow);
  std::printf("window_vs_cli_harvest ratio %.2f\n", ratios[ratios.size() / 2]);
  return 0;
}

// tandrel-harvest: the harvest run on the console. Listed titles go to
// standard output as "<row>\t<title>", status texts to standard error, both
// in UTF-8; Ctrl+C stops the run like the Stop button. The exit status tells
// how the run ended (see kUsage).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/harvest_arguments.h"
#include "app/harvest_run.h"
#include "app/output_queue.h"
#include "app/progress_line.h"
#include "app/run_journal.h"
#include "app/run_state.h"
#include "app/run_control.h"
#include "app/status_texts.h"
#include "base/command_line.h"
#include "base/kernel_handle.h"
#include "base/mutex.h"
#include "base/no_destructor.h"
#include "base/text_conversion.h"
#include "web/page_fetcher.h"
#include "tandrel_version.h"

namespace {

constexpr int kExitFinished = 0;
constexpr int kExitUsage = 2;
constexpr int kExitEverySearchFailed = 3;
constexpr int kExitNoWorker = 4;
constexpr int kExitSiteRefused = 5;
constexpr int kExitTitlesNotWritten = 6;
constexpr int kExitStopped = 130;

// How long the exit waits for the threads of a run; only a request stuck on
// a silent service takes it all, and the process then ends regardless.
constexpr auto kStoppedThreadsLimit = std::chrono::seconds(5);

constexpr std::string_view kUsage =
    "usage: tandrel-harvest --base-url URL --output FILE [--wait-ms N] [--parallel N]\n"
    "                      [--retries N] [--keywords FILE] [--utf8] [--new-only]\n"
    "                      [--output-encoding gbk|utf-8] [--output-wait S]\n"
    "                      [--proxy system|direct|HOST:PORT] [--resume]\n"
    "       tandrel-harvest --version\n"
    "  --base-url URL   scheme, host and optional port of the search service (http:// or\n"
    "                   https://), no path\n"
    "  --output FILE    titles are appended to FILE, one per line\n"
    "  --new-only       titles already in FILE are neither listed nor written again\n"
    "  --output-encoding gbk|utf-8  for a new FILE (default gbk); FILE keeps its own\n"
    "  --output-wait S  seconds to keep trying titles FILE refused after the run (default 30)\n"
    "  --wait-ms N      pause after each search word, 0 to 3600000 milliseconds (default 200)\n"
    "  --parallel N     requests in flight at once, 1 to 16 (default 1); same results\n"
    "  --retries N      further tries of a page that failed transiently, 0 to 5 (default 2)\n"
    "  --keywords FILE  keyword lines (default: standard input), GBK unless --utf8\n"
    "  --utf8           the keywords are UTF-8\n"
    "  --proxy P        system (default: the system's proxy), direct, or an HTTP proxy\n"
    "                   HOST:PORT (also http://HOST:PORT)\n"
    "  --resume         go on with the stopped run of the same keywords, address and FILE\n"
    "                   (its state is kept in %LOCALAPPDATA%\\Tandrel\\runs while it runs)\n"
    "exit status: 0 finished, 2 bad arguments (or no saved run for --resume to go on\n"
    "  with), 3 every search failed, 4 the run could not start (or FILE unreadable with\n"
    "  --new-only), 5 the site sent the run to a verification page and it gave up,\n"
    "  6 finished, but titles did not reach FILE (how many is printed), 130 stopped\n";

// ---- text ----

// Lone LF becomes CR LF; neither byte is ever part of a two-byte GBK character.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// ---- console output ----

// Writes UTF-16 to a console and UTF-8 bytes to anything else (pipes, files).
class ConsoleStream {
 public:
  explicit ConsoleStream(DWORD which) : handle_(GetStdHandle(which)) {
    DWORD mode = 0;
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
  }

  void Write(std::wstring_view text) const {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD done = 0;
    if (console_) {
      WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    } else {
      const std::string bytes = tandrel::WideToUtf8(text);
      WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    }
  }
  void WriteAscii(std::string_view text) const { Write(std::wstring(text.begin(), text.end())); }
  // UTF-8 bytes, as they are to a file or pipe.
  void WriteUtf8(std::string_view utf8) const {
    if (console_) {
      Write(tandrel::Utf8ToWide(utf8));
    } else if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && !utf8.empty()) {
      DWORD done = 0;
      WriteFile(handle_, utf8.data(), static_cast<DWORD>(utf8.size()), &done, nullptr);
    }
  }
  [[nodiscard]] bool IsConsole() const noexcept { return console_; }

 private:
  HANDLE handle_;  // standard handles belong to the process, never closed here
  bool console_ = false;
};

// The run's window, on the console: rows to standard output, statuses to standard error.
class ConsoleControls final : public tandrel::LockedHarvestControls {
 public:
  explicit ConsoleControls(std::string keywordText) : keywordText_(std::move(keywordText)) {}

  std::string KeywordText() override { return keywordText_; }
  void DeleteAllRows() override {
    rows_ = 0;
    rowNumbers_.clear();
  }
  int InsertRow() override {
    rowNumbers_.emplace_back();
    return ++rows_;
  }
  void SetCellText(int row, int column, std::string_view text) override {
    if (row < 1 || row > rows_) return;
    if (column == 1) {
      rowNumbers_[static_cast<std::size_t>(row - 1)] = std::string(text);
    } else if (column == 2) {
      SetCellUtf8Text(row, column, tandrel::GbkToUtf8(text));
    }
  }
  void SetCellUtf8Text(int row, int column, std::string_view utf8) override {
    if (row < 1 || row > rows_ || column != 2) return SetCellText(row, column, tandrel::Utf8ToGbk(utf8));
    std::string line = rowNumbers_[static_cast<std::size_t>(row - 1)];  // digits: the same in UTF-8
    line += '\t';
    line += utf8;
    line += '\n';
    // Rows on the same console must not run into the progress line.
    tandrel::MutexLock lock(errMutex_);
    ClearProgress();
    out_.WriteUtf8(line);
    if (!progressText_.empty()) DrawProgress();
  }
  int RowCount() override { return rows_; }
  void EnsureVisible(int) override {}
  void SetStatusText(std::string_view text) override {
    tandrel::MutexLock lock(errMutex_);
    ClearProgress();
    err_.Write(tandrel::GbkToWide(text) + L'\n');
    if (!progressText_.empty()) DrawProgress();
  }
  void Progress(const tandrel::HarvestProgress& progress) override {
    if (!err_.IsConsole()) return;
    tandrel::MutexLock lock(errMutex_);
    latest_ = progress;
    ShowLatest();
  }
  void OutputUnreadable(std::wstring_view) override {
    tandrel::MutexLock lock(failureMutex_);
    outputUnreadable_ = true;
  }
  // Brings the progress line up to date; from the main thread while it waits.
  void RefreshProgress() {
    if (!err_.IsConsole()) return;
    tandrel::MutexLock lock(errMutex_);
    if (latest_) ShowLatest();
  }
  // The run is over: the line goes, so the shell's prompt starts clean.
  void EndProgress() {
    tandrel::MutexLock lock(errMutex_);
    ClearProgress();
    progressText_.clear();
    latest_.reset();
    ended_ = true;
  }
  void SetStartDisabled(bool) override {}
  void RunEnded(const tandrel::HarvestSummary& summary) override {
    tandrel::MutexLock lock(failureMutex_);
    runEnded_ = true;
    everySearchFailed_ = summary.EverySearchFailed();
    refused_ = summary.Refused();
  }
  [[nodiscard]] bool Refused() {
    tandrel::MutexLock lock(failureMutex_);
    return refused_;
  }

  // The run went through to its end (no stop cut it short).
  [[nodiscard]] bool Ended() {
    tandrel::MutexLock lock(failureMutex_);
    return runEnded_;
  }
  [[nodiscard]] bool EverySearchFailed() {
    tandrel::MutexLock lock(failureMutex_);
    return everySearchFailed_;
  }
  [[nodiscard]] bool OutputUnreadableSeen() {
    tandrel::MutexLock lock(failureMutex_);
    return outputUnreadable_;
  }

 private:
  // The progress line is written over in place: CR, the text, blanks over
  // what a longer text left. Only ever on a console; errMutex_ held.
  void ShowLatest() TANDREL_REQUIRES(errMutex_) {
    if (ended_ || !latest_) return;
    if (auto text = progressLine_.Update(*latest_, tandrel::ProgressLine::Clock::now())) {
      const std::size_t before = progressText_.size();
      progressText_ = std::move(*text);
      DrawProgress(before);
    }
  }
  void DrawProgress(std::size_t covering = 0) TANDREL_REQUIRES(errMutex_) {
    std::wstring line = L"\r" + progressText_;
    if (covering > progressText_.size()) line.append(covering - progressText_.size(), L' ');
    err_.Write(line);
  }
  void ClearProgress() TANDREL_REQUIRES(errMutex_) {
    if (progressText_.empty()) return;
    // Wide characters take two cells: blank twice the units.
    err_.Write(L"\r" + std::wstring(progressText_.size() * 2, L' ') + L"\r");
  }
  std::string keywordText_;
  int rows_ = 0;
  std::vector<std::string> rowNumbers_;
  ConsoleStream out_{STD_OUTPUT_HANDLE};
  ConsoleStream err_{STD_ERROR_HANDLE};
  tandrel::Mutex errMutex_;  // the progress line and what is written under it
  tandrel::ProgressLine progressLine_ TANDREL_GUARDED_BY(errMutex_);
  std::optional<tandrel::HarvestProgress> latest_ TANDREL_GUARDED_BY(errMutex_);
  std::wstring progressText_ TANDREL_GUARDED_BY(errMutex_);  // on screen now; empty when none
  bool ended_ TANDREL_GUARDED_BY(errMutex_) = false;
  tandrel::Mutex failureMutex_;
  bool runEnded_ TANDREL_GUARDED_BY(failureMutex_) = false;
  bool everySearchFailed_ TANDREL_GUARDED_BY(failureMutex_) = false;
  bool outputUnreadable_ TANDREL_GUARDED_BY(failureMutex_) = false;
  bool refused_ TANDREL_GUARDED_BY(failureMutex_) = false;
};

// ---- arguments ----

using Arguments = tandrel::HarvestArguments;

std::optional<std::string> ReadAll(HANDLE handle) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
      // A closed pipe is the end of the input, not a failure.
      if (GetLastError() == ERROR_BROKEN_PIPE) break;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

std::optional<std::string> ReadKeywordBytes(const Arguments& arguments) {
  if (!arguments.keywords) return ReadAll(GetStdHandle(STD_INPUT_HANDLE));
  tandrel::KernelHandle file(CreateFileW(arguments.keywords->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  return ReadAll(file.get());
}

// ---- going on with a saved run ----

std::wstring FaultText(tandrel::StateFileFault fault) {
  switch (fault) {
    case tandrel::StateFileFault::kUnreadable:
      return L"could not be read";
    case tandrel::StateFileFault::kCutShort:
      return L"is cut short";
    case tandrel::StateFileFault::kOtherVersion:
      return L"is from another version of tandrel-harvest";
    case tandrel::StateFileFault::kGarbage:
      return L"is damaged";
  }
  return {};
}

// The saved run --resume goes on with, or in `error` why there is none to go on with.
std::shared_ptr<const tandrel::RunState> SavedRunToContinue(const std::wstring& stateFile, const Arguments& arguments,
                                                            std::string_view keywordText, std::wstring& error) {
  const std::wstring about = L"the saved run for " + arguments.output;
  if (stateFile.empty()) {
    error = L"no folder for saved runs (%LOCALAPPDATA%), so there is no run to go on with";
    return nullptr;
  }
  tandrel::SavedRun saved = tandrel::LoadSavedRun(stateFile);
  if (saved.fault) {
    const std::wstring where = saved.setAsideAs.empty() ? std::wstring(L"it could not be moved aside")
                                                        : L"it was set aside as " + saved.setAsideAs;
    error = about + L" " + FaultText(*saved.fault) + L" and cannot be continued; " + where +
            L". Run without --resume to start anew";
    return nullptr;
  }
  if (!saved.state) {
    error = L"there is no stopped run for " + arguments.output + L" to go on with";
    return nullptr;
  }
  if (saved.state->keywordText != keywordText) {
    error = about + L" has other keywords; give the same keywords, or run without --resume to start anew";
    return nullptr;
  }
  if (saved.state->baseUrl != arguments.baseUrl) {
    error = about + L" searched " + tandrel::Utf8ToWide(saved.state->baseUrl) +
            L"; give that --base-url, or run without --resume to start anew";
    return nullptr;
  }
  return std::make_shared<const tandrel::RunState>(std::move(*saved.state));
}

// ---- stopping ----

struct StopState {
  std::shared_ptr<ConsoleControls> controls;
  tandrel::KernelHandle stopped;
  std::atomic<bool> claimed{false};
  tandrel::KernelHandle stopThread;  // the control thread that stopped the run; set before `stopped`
  tandrel::CancellationToken cancel;  // cuts the wait for the output file short
};
// Reached from the console control threads; lives as long as the process.
tandrel::NoDestructor<StopState> g_stop;

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (g_stop->claimed.exchange(true)) return TRUE;  // the first one stops the run
  HANDLE self = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE, FALSE, 0)) {
    g_stop->stopThread = tandrel::KernelHandle(self);
  }
  tandrel::StopHarvest(*g_stop->controls);
  g_stop->cancel.Cancel();
  SetEvent(g_stop->stopped.get());
  return TRUE;
}

// Waits, at most until `deadline`, for every thread of the run to end: the
// run's worker, the request threads it leaves behind and the control thread
// that stopped it. The process may end only then: a thread the exit cuts off
// in the middle of its own ending can take the process down with it (seen
// under Wine as a crash after the run had finished).
void WaitForRunThreads(std::chrono::steady_clock::time_point deadline) {
  const auto left = [&] {
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                    std::chrono::milliseconds(0));
  };
  tandrel::WaitForHarvestWorkers(left());
  tandrel::WaitForFetchWorkers(left());
  if (!g_stop->claimed.load()) return;
  // A stop that came as the run finished: its thread has named itself once `stopped` is set.
  if (WaitForSingleObject(g_stop->stopped.get(), static_cast<DWORD>(left().count())) != WAIT_OBJECT_0) return;
  if (g_stop->stopThread) WaitForSingleObject(g_stop->stopThread.get(), static_cast<DWORD>(left().count()));
}

// The keyword lines as the run takes them (GBK, CR LF); nothing when they cannot be read.
std::optional<std::string> KeywordText(const Arguments& arguments) {
  std::optional<std::string> text = ReadKeywordBytes(arguments);
  if (!text) return std::nullopt;
  if (arguments.utf8) {
    if (text->starts_with(tandrel::kUtf8ByteOrderMark)) text->erase(0, tandrel::kUtf8ByteOrderMark.size());
    *text = tandrel::Utf8ToGbk(*text);
  }
  return WithCrLf(*text);
}

tandrel::HarvestSettings SettingsOf(const Arguments& arguments, std::shared_ptr<tandrel::OutputQueue> output,
                                    const std::wstring& stateFile) {
  tandrel::HarvestSettings settings;
  settings.baseUrl = arguments.baseUrl;
  settings.outputPath = arguments.output;
  settings.pauseMilliseconds = arguments.waitMilliseconds;
  settings.parallel = arguments.parallel;
  settings.outputEncoding = arguments.outputEncoding;
  settings.newOnly = arguments.newOnly;
  settings.retries = arguments.retries;
  settings.output = std::move(output);
  settings.proxy = arguments.proxy;
  settings.stateFile = stateFile;
  settings.keepStateWhileTitlesWait = true;
  return settings;
}

}  // namespace

int main() {
  const ConsoleStream err(STD_ERROR_HANDLE);
  const std::vector<std::wstring> args = tandrel::CommandLineArguments();
  if (args.size() == 2 && args[1] == L"--version") {
    ConsoleStream(STD_OUTPUT_HANDLE).WriteAscii("tandrel-harvest " + std::string(tandrel::kTandrelVersion) + "\n");
    return kExitFinished;
  }
  std::wstring error;
  const std::optional<Arguments> arguments = tandrel::ParseHarvestArguments(args, error);
  if (!arguments) {
    err.Write(L"tandrel-harvest: " + error + L"\n");
    err.WriteAscii(kUsage);
    return kExitUsage;
  }
  std::optional<std::string> keywords = KeywordText(*arguments);
  if (!keywords) {
    err.Write(L"tandrel-harvest: cannot read the keywords " +
              (arguments->keywords ? *arguments->keywords : std::wstring(L"from standard input")) + L"\n");
    err.WriteAscii(kUsage);
    return kExitUsage;
  }
  std::string keywordText = std::move(*keywords);

  const std::wstring stateFolder = tandrel::RunStateFolder();
  const std::wstring stateFile =
      stateFolder.empty() ? std::wstring() : tandrel::RunStateFile(stateFolder, arguments->output);
  std::shared_ptr<const tandrel::RunState> saved;
  if (arguments->resume) {
    saved = SavedRunToContinue(stateFile, *arguments, keywordText, error);
    if (!saved) {
      err.Write(L"tandrel-harvest: " + error + L"\n");
      return kExitUsage;
    }
  }

  auto controls = std::make_shared<ConsoleControls>(std::move(keywordText));
  g_stop->controls = controls;
  g_stop->stopped.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  SetConsoleCtrlHandler(&OnConsoleControl, TRUE);

  // Titles the file refuses wait here, and are tried again during and after the run.
  auto output = std::make_shared<tandrel::OutputQueue>(arguments->output);
  output->Listen([controls](const tandrel::OutputReport& report) {
    std::string text = tandrel::OutputReportText(report);
    if (!text.empty()) controls->Post([controls, text = std::move(text)] { controls->SetStatusText(text); });
  });
  tandrel::HarvestSettings settings = SettingsOf(*arguments, output, stateFile);
  tandrel::ContinueFrom(settings, std::move(saved));
  // A failed start has shown its status text.
  if (!tandrel::StartHarvest(controls, settings)) return kExitNoWorker;

  HANDLE waits[] = {tandrel::LatestHarvestThread(), g_stop->stopped.get()};
  // On a console the progress line catches up while requests are out.
  const DWORD tick = err.IsConsole() ? static_cast<DWORD>(tandrel::ProgressLine::kInterval / std::chrono::milliseconds(1)) : INFINITE;
  while (WaitForMultipleObjects(2, waits, FALSE, tick) == WAIT_TIMEOUT) controls->RefreshProgress();
  controls->EndProgress();
  // A stopped run ends soon: a request under way ends with its answer or timeout.
  WaitForRunThreads(std::chrono::steady_clock::now() + kStoppedThreadsLimit);
  // Either handle may have been seen first: a stopped worker ends at once.
  const bool stopped = g_stop->claimed.load() && !controls->Ended();
  if (!stopped && !controls->OutputUnreadableSeen()) {
    output->WaitUntilWritten(std::chrono::seconds(arguments->outputWaitSeconds), &g_stop->cancel);
  }
  output->StopRetrying();
  if (const std::size_t waiting = output->Waiting(); waiting > 0) {
    err.Write(L"tandrel-harvest: " + std::to_wstring(waiting) + (waiting == 1 ? L" title" : L" titles") +
              L" did not reach the output file " + arguments->output + L"\n");
    if (!stopped) return kExitTitlesNotWritten;
  }
  if (stopped) return kExitStopped;
  // A finished run whose last titles waited keeps its state until they are in.
  if (controls->Ended() && !controls->Refused() && !stateFile.empty()) DeleteFileW(stateFile.c_str());
  if (controls->OutputUnreadableSeen()) return kExitNoWorker;
  if (controls->Refused()) return kExitSiteRefused;
  if (controls->EverySearchFailed()) return kExitEverySearchFailed;
  return kExitFinished;
}

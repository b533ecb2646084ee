#include "app/run_control.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/status_texts.h"
#include "base/kernel_handle.h"
#include "base/no_destructor.h"

namespace tandrel {

namespace {

struct RunRecord {
  std::shared_ptr<HarvestControls> controls;
  HarvestSettings settings;
  RunCancellation cancellation;
};

struct Registry {
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<std::shared_ptr<RunRecord>> live;  // runs whose worker has not finished
  // Worker threads kept until they have ended: a worker goes on for a moment
  // after its run is unregistered. The last is the most recently started.
  std::vector<std::shared_ptr<const KernelHandle>> threads;
};

// Never destroyed: a stopped worker may still be winding down at process exit.
Registry& RunRegistry() {
  static NoDestructor<Registry> registry;
  return *registry;
}

void Unregister(const std::shared_ptr<RunRecord>& run) {
  Registry& registry = RunRegistry();
  {
    std::lock_guard lock(registry.mutex);
    registry.live.erase(std::remove(registry.live.begin(), registry.live.end(), run), registry.live.end());
  }
  registry.finished.notify_all();
}

DWORD WINAPI WorkerMain(void* parameter) {
  // The thread owns the reference StartHarvest released into its parameter.
  const std::shared_ptr<RunRecord> run =
      std::move(*std::unique_ptr<std::shared_ptr<RunRecord>>(static_cast<std::shared_ptr<RunRecord>*>(parameter)));
  RunHarvest(*run->controls, run->settings, run->cancellation);
  Unregister(run);
  return 0;
}

constexpr std::int64_t kUnitMilliseconds[] = {1, 1000, 60000, 3600000};
// How often a cancellable wait looks at its token.
constexpr DWORD kCancelPollMilliseconds = 10;

}  // namespace

bool StartHarvest(std::shared_ptr<HarvestControls> controls, HarvestSettings settings) {
  controls->Apply([&] { controls->SetStartDisabled(true); });
  auto run = std::make_shared<RunRecord>();
  run->controls = controls;
  run->settings = std::move(settings);

  DWORD error = 0;
  {
    Registry& registry = RunRegistry();
    std::lock_guard lock(registry.mutex);
    // Registered before the thread exists, so a stop right after this start finds it.
    registry.live.push_back(run);
    std::erase_if(registry.threads, [](const auto& thread) { return WaitForSingleObject(thread->get(), 0) == WAIT_OBJECT_0; });
    registry.threads.reserve(registry.threads.size() + 1);  // nothing can fail once the thread runs
    auto parameter = std::make_unique<std::shared_ptr<RunRecord>>(run);
    auto thread = std::make_shared<KernelHandle>(CreateThread(nullptr, 0, &WorkerMain, parameter.get(), 0, nullptr));
    if (*thread) {
      static_cast<void>(parameter.release());  // the thread's now
      registry.threads.push_back(std::move(thread));
      return true;
    }
    error = GetLastError();
    registry.live.pop_back();
  }
  const std::string status = NoWorkerThreadText(error);
  controls->Apply([&] {
    controls->SetStatusText(status);
    controls->SetStartDisabled(false);
  });
  return false;
}

void StopHarvest(HarvestControls& controls) {
  std::vector<std::shared_ptr<RunRecord>> runs;
  {
    Registry& registry = RunRegistry();
    std::lock_guard lock(registry.mutex);
    runs = registry.live;
  }
  bool stoppedHere = false;
  for (const std::shared_ptr<RunRecord>& run : runs) {
    if (run->controls.get() == &controls) {
      stoppedHere = true;
      continue;
    }
    // Cancelled inside the run's own batch so that none of its batches overlaps the stop.
    run->controls->Apply([&] { run->cancellation.Cancel(); });
  }
  controls.Apply([&] {
    if (stoppedHere) {
      for (const std::shared_ptr<RunRecord>& run : runs) {
        if (run->controls.get() == &controls) run->cancellation.Cancel();
      }
    }
    controls.SetStatusText(StoppedStatusText());
    controls.SetStartDisabled(false);
  });
}

namespace {

// Dispatches this thread's queued messages; a WM_QUIT is taken out and noted,
// to be put back once the wait is over.
void DispatchQueued(bool& quitSeen, WPARAM& quitCode) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quitSeen = true;
      quitCode = msg.wParam;
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

bool PumpingWait(std::uint32_t amount, WaitUnit unit, const CancellationToken* cancel) {
  const auto unitIndex = static_cast<std::size_t>(unit);
  const std::int64_t multiplier = unitIndex < std::size(kUnitMilliseconds) ? kUnitMilliseconds[unitIndex] : 1;
  const std::int64_t milliseconds = static_cast<std::int64_t>(amount) * multiplier;
  if (cancel && cancel->IsCancelled()) return false;
  bool quitSeen = false;
  WPARAM quitCode = 0;
  if (milliseconds == 0) {
    // No timer to wait for: only what is already queued is dispatched (a
    // crawl without pauses calls this after every word).
    DispatchQueued(quitSeen, quitCode);
    if (quitSeen) PostQuitMessage(static_cast<int>(quitCode));
    return !(cancel && cancel->IsCancelled());
  }

  KernelHandle timer(CreateWaitableTimerW(nullptr, TRUE, nullptr));
  LARGE_INTEGER due;
  due.QuadPart = -milliseconds * 10000;  // relative, in 100 ns units
  if (!timer || !SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) return false;

  HANDLE handles[] = {timer.get()};
  for (;;) {
    if (cancel && cancel->IsCancelled()) break;
    const DWORD slice = cancel ? kCancelPollMilliseconds : INFINITE;
    const DWORD result = quitSeen ? WaitForSingleObject(timer.get(), slice)
                                  : MsgWaitForMultipleObjectsEx(1, handles, slice, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (result == WAIT_OBJECT_0) break;
    if (result == WAIT_OBJECT_0 + 1 && !quitSeen) {
      DispatchQueued(quitSeen, quitCode);
    } else if (result == WAIT_FAILED) {
      break;
    }
  }
  if (quitSeen) PostQuitMessage(static_cast<int>(quitCode));
  return !(cancel && cancel->IsCancelled()) && WaitForSingleObject(timer.get(), 0) == WAIT_OBJECT_0;
}

HANDLE WorkerThread() {
  Registry& registry = RunRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.threads.empty() ? nullptr : registry.threads.back()->get();
}

std::size_t LiveHarvestWorkers() {
  Registry& registry = RunRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.live.size();
}

bool WaitForHarvestWorkers(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  Registry& registry = RunRegistry();
  std::vector<std::shared_ptr<const KernelHandle>> threads;
  {
    std::unique_lock lock(registry.mutex);
    if (!registry.finished.wait_until(lock, deadline, [&] { return registry.live.empty(); })) return false;
    threads = registry.threads;
  }
  // Every run is over; what is left of each worker thread is its own exit.
  for (const std::shared_ptr<const KernelHandle>& thread : threads) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const auto wait = static_cast<DWORD>(std::clamp<long long>(left.count(), 0, INFINITE - 1));
    if (WaitForSingleObject(thread->get(), wait) != WAIT_OBJECT_0) return false;
  }
  return true;
}

}  // namespace tandrel

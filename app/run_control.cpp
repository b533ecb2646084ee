#include "app/run_control.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/status_texts.h"
#include "base/kernel_handle.h"
#include "base/mutex.h"
#include "base/no_destructor.h"
#include "base/worker_thread.h"

namespace tandrel {

namespace {

struct RunRecord {
  std::shared_ptr<HarvestControls> controls;
  HarvestSettings settings;
  RunCancellation cancellation;
};

struct Registry {
  Mutex mutex;
  std::vector<std::shared_ptr<RunRecord>> live TANDREL_GUARDED_BY(mutex);  // runs whose worker has not finished
  // Worker threads kept until they have ended: a worker goes on for a moment
  // after its run is unregistered. The last is the most recently started.
  std::vector<WorkerThread> threads TANDREL_GUARDED_BY(mutex);
};

// Never destroyed: a stopped worker may still be winding down at process exit.
Registry& RunRegistry() {
  static NoDestructor<Registry> registry;
  return *registry;
}

WorkerGroup& RunWorkers() {
  static NoDestructor<WorkerGroup> group;
  return *group;
}

void Unregister(const std::shared_ptr<RunRecord>& run) {
  Registry& registry = RunRegistry();
  MutexLock lock(registry.mutex);
  registry.live.erase(std::remove(registry.live.begin(), registry.live.end(), run), registry.live.end());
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
    MutexLock lock(registry.mutex);
    // Registered before the thread exists, so a stop right after this start finds it.
    registry.live.push_back(run);
    std::erase_if(registry.threads, [](WorkerThread& thread) { return thread.Join(std::chrono::milliseconds(0)); });
    registry.threads.reserve(registry.threads.size() + 1);  // nothing can fail once the thread runs
    WorkerThread thread(RunWorkers(), [run](const CancellationToken&) {
      RunHarvest(*run->controls, run->settings, run->cancellation);
      Unregister(run);
    });
    if (thread.Started()) {
      registry.threads.push_back(std::move(thread));
      return true;
    }
    error = thread.StartError();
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
    MutexLock lock(registry.mutex);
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

HANDLE LatestHarvestThread() {
  Registry& registry = RunRegistry();
  MutexLock lock(registry.mutex);
  return registry.threads.empty() ? nullptr : registry.threads.back().Handle();
}

std::size_t LiveHarvestWorkers() { return RunWorkers().Live(); }

bool WaitForHarvestWorkers(std::chrono::milliseconds limit) { return RunWorkers().WaitAll(limit); }

}  // namespace tandrel

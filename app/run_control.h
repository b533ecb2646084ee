// Starting and stopping harvest runs on worker threads, and the message
// dispatching wait the run takes between search words.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/harvest_run.h"
#include "base/cancellation.h"

namespace tandrel {

enum class WaitUnit : int { kMilliseconds = 0, kSeconds = 1, kMinutes = 2, kHours = 3 };

// Disables the Start button and starts RunHarvest on a new worker thread,
// which shares ownership of the controls until it ends. False when the thread
// could not be created: the Start button is enabled again and the status
// text says so ("运行状态：无法启动采集线程 (<Windows error code>)").
[[nodiscard]] bool StartHarvest(std::shared_ptr<HarvestControls> controls, HarvestSettings settings);

// Cancels every run still under way (an in-flight request is aborted), shows
// the stopped status and enables the Start button. Never waits for a worker,
// so it is safe on the window thread while a worker waits on that thread.
// After it returns no stopped run touches a control or the output file.
void StopHarvest(HarvestControls& controls);

// Returns true after the given time, dispatching the calling thread's
// messages meanwhile; false at once when `cancel` is raised.
bool PumpingWait(std::uint32_t amount, WaitUnit unit = WaitUnit::kMilliseconds,
                 const CancellationToken* cancel = nullptr);

// The most recently started worker thread; null before the first start.
// The handle stays valid until a later start after the thread has ended.
[[nodiscard]] HANDLE LatestHarvestThread();

// Worker threads that have not yet finished, stopped ones included.
[[nodiscard]] std::size_t LiveHarvestWorkers();
// Waits until every worker thread has ended (not the request threads a
// stopped run left, see WaitForFetchWorkers). Never call it on the window
// thread while the window still takes the runs' batches (a worker may be
// waiting for that thread); a closed window's controls take none.
bool WaitForHarvestWorkers(std::chrono::milliseconds limit);

}  // namespace tandrel

// Tandrel.exe: the window program. Settings come from Tandrel.ini beside it.
#include <windows.h>

#include "app/main_window.h"
#include "app/settings.h"
#include "app/start_failure.h"
#include "dui/controls/caption/caption_elements.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"
#include "web/simd_text.h"

namespace {

// Says why the program cannot start (there is no window to say it in) and gives the exit code.
int StartFailed(const tandrel::StartFailure& failure) {
  tandrel::ShowStartFailure(failure);
  return tandrel::StartFailureExitCode(failure);
}

tandrel::StartFailure ToolkitFailure() {
  const tandrel::ToolkitStartFailure problem = tandrel::ToolkitStartProblem();
  tandrel::StartFailure failure;
  failure.step = problem.step == tandrel::ToolkitStartStep::kGraphics ? tandrel::StartStep::kGraphics
                                                                      : tandrel::StartStep::kWindowClass;
  failure.error = problem.error;
  failure.gdiplusStatus = problem.gdiplusStatus;
  return failure;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  tandrel::MainWindow window(tandrel::LoadSettings(tandrel::ProgramDirectory()));
  if (!tandrel::StartToolkit()) return StartFailed(ToolkitFailure());
  tandrel::InstallCaptionElements();
  // Picks the text routines' vector width once, before any run needs it.
  static_cast<void>(tandrel::simd::ActivePath());
  if (!window.Create()) return StartFailed({tandrel::StartStep::kMainWindow, GetLastError(), false});
  tandrel::RunMessageLoop();
  return 0;
}

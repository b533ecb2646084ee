// Tandrel.exe: the window program. Settings come from Tandrel.ini beside it.
#include <windows.h>

#include "app/main_window.h"
#include "app/settings.h"
#include "dui/controls/caption/caption_elements.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"
#include "web/keyed_collection.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  tandrel::MainWindow window(tandrel::LoadSettings(tandrel::ProgramDirectory()));
  if (!tandrel::StartToolkit()) return 1;
  tandrel::InstallCaptionElements();
  // Picks the text routines' vector width once, before any run needs it.
  static_cast<void>(tandrel::KeyedCollection::ActiveVectorPath());
  if (!window.Create()) return 1;
  tandrel::RunMessageLoop();
  return 0;
}

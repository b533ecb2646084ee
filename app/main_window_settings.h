// The settings window: a second toolkit window, owned by the main one, that
// shows the settings of Tandrel.ini in fields and writes them back. While it
// is open the main window takes no input. OK (Enter) checks every field
// and refuses bad values beside them, saves and hands the new settings to
// the main window for its next Start; Cancel (Escape, the close button)
// leaves everything as it was.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "app/settings.h"

namespace tandrel {

inline constexpr int kSettingsWindowWidth = 440;
inline constexpr int kSettingsWindowHeight = 356;

class SettingsWindow {
 public:
  // Gets the settings saved, after Tandrel.ini has been written.
  using SavedHandler = std::function<void(const AppSettings& settings)>;

  SettingsWindow();
  ~SettingsWindow();
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // Opens the window over `owner` for the settings in force (an open one is
  // brought to the front instead); the ini lies in `programDirectory`.
  // False when the window could not be made.
  bool Open(HWND owner, const AppSettings& settings, const std::wstring& programDirectory, SavedHandler saved);
  // The open window, or null.
  [[nodiscard]] HWND Window() const noexcept;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace tandrel

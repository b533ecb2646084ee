// The window menu's options: keeping the main window above all others, and
// the three contact actions. The menu is described here and filled through a
// small sink, so the window's own menu control is only the carrier.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "app/settings.h"

namespace tandrel {

enum class WindowMenuAction { kPin, kUnpin, kContactQq, kContactWangwang, kContactSite, kSettings };

// The menu icons, in the order of their embedded images.
enum class WindowMenuIcon { kPin, kUnpin, kQq, kWangwang, kSite, kSettings };

// Receives the items of the window menu in order.
class WindowMenuSink {
 public:
  virtual ~WindowMenuSink() = default;
  virtual void ClearItems() = 0;
  // text: GBK.
  virtual void AddItem(std::string_view text, WindowMenuIcon icon, WindowMenuAction action) = 0;
  virtual void AddSeparator() = 0;
};

// Empties the menu and adds the list for the pin state: the pin or unpin
// item first, then the three contact items and the settings item, each
// after a separator.
void FillWindowMenu(WindowMenuSink& menu, bool pinned);

// Opens a link with the shell's "open" verb; false when the shell refused it.
bool ShellOpenLink(const std::wstring& link);

class WindowOptions {
 public:
  using Opener = std::function<bool(const std::wstring& link)>;

  // contacts: as the settings hold them (empty: the item does nothing).
  explicit WindowOptions(std::array<std::wstring, kContactCount> contacts, Opener opener = ShellOpenLink);

  [[nodiscard]] bool Pinned() const noexcept { return pinned_; }
  // What the settings item does; false when nothing could be done.
  void OnSettings(std::function<bool()> open) { openSettings_ = std::move(open); }

  // Carries out a chosen item. Pin and unpin change the window's topmost
  // state (position and size kept) and refill the menu; a contact item opens
  // its configured link, the settings item opens the settings. False when
  // nothing could be done.
  bool Choose(WindowMenuAction action, HWND window, WindowMenuSink& menu);

 private:
  bool SetPinned(HWND window, bool pinned, WindowMenuSink& menu);
  bool OpenContact(ContactKind kind) const;

  std::array<std::wstring, kContactCount> contacts_;
  Opener opener_;
  std::function<bool()> openSettings_;
  bool pinned_ = false;
};

}  // namespace tandrel

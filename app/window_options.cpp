/*
 * Builds the window menu for the current pin state and carries out the item a user picks.
 * FillWindowMenu converts each wide label to GBK for the sink. WindowOptions::Choose routes pin
 * and unpin to SetPinned, which changes the window's topmost state before refilling the menu.
 * Contact items go through OpenContact and the configured opener, and the settings item runs the
 * callback set by OnSettings.
 */
#include "app/window_options.h"

#include <shellapi.h>

#include <utility>

#include "base/text_conversion.h"

namespace tandrel {
namespace {

constexpr std::wstring_view kPinText = L"窗口置顶";
constexpr std::wstring_view kUnpinText = L"取消置顶";
constexpr std::wstring_view kQqText = L"联系QQ";
constexpr std::wstring_view kWangwangText = L"联系旺旺";
constexpr std::wstring_view kSiteText = L"打开官网";
constexpr std::wstring_view kSettingsText = L"设置…";

}  // namespace

void FillWindowMenu(WindowMenuSink& menu, bool pinned) {
  menu.ClearItems();
  // The sink takes GBK.
  if (pinned) {
    menu.AddItem(WideToGbk(kUnpinText), WindowMenuIcon::kUnpin, WindowMenuAction::kUnpin);
  } else {
    menu.AddItem(WideToGbk(kPinText), WindowMenuIcon::kPin, WindowMenuAction::kPin);
  }
  menu.AddSeparator();
  menu.AddItem(WideToGbk(kQqText), WindowMenuIcon::kQq, WindowMenuAction::kContactQq);
  menu.AddSeparator();
  menu.AddItem(WideToGbk(kWangwangText), WindowMenuIcon::kWangwang, WindowMenuAction::kContactWangwang);
  menu.AddSeparator();
  menu.AddItem(WideToGbk(kSiteText), WindowMenuIcon::kSite, WindowMenuAction::kContactSite);
  menu.AddSeparator();
  menu.AddItem(WideToGbk(kSettingsText), WindowMenuIcon::kSettings, WindowMenuAction::kSettings);
}

bool ShellOpenLink(const std::wstring& link) {
  // The link goes to the shell as the file to open, never into a command line.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32 and failure with 32 or less.
  return result > 32;
}

WindowOptions::WindowOptions(std::array<std::wstring, kContactCount> contacts, Opener opener)
    : contacts_(std::move(contacts)), opener_(std::move(opener)) {}

bool WindowOptions::Choose(WindowMenuAction action, HWND window, WindowMenuSink& menu) {
  switch (action) {
    case WindowMenuAction::kPin:
      return SetPinned(window, true, menu);
    case WindowMenuAction::kUnpin:
      return SetPinned(window, false, menu);
    case WindowMenuAction::kContactQq:
      return OpenContact(ContactKind::kQq);
    case WindowMenuAction::kContactWangwang:
      return OpenContact(ContactKind::kWangwang);
    case WindowMenuAction::kContactSite:
      return OpenContact(ContactKind::kSite);
    case WindowMenuAction::kSettings:
      // Without a settings callback, this item does nothing and returns false.
      return openSettings_ && openSettings_();
  }
  // Reached only for a value outside the enumerators.
  return false;
}

bool WindowOptions::SetPinned(HWND window, bool pinned, WindowMenuSink& menu) {
  // On failure, pinned_ and the menu are left as they were.
  if (!SetWindowPos(window, pinned ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)) {
    return false;
  }
  pinned_ = pinned;
  // The refill swaps the pin item for the unpin item, or back again.
  FillWindowMenu(menu, pinned_);
  return true;
}

bool WindowOptions::OpenContact(ContactKind kind) const {
  // Checked again here: only a link that passed the settings' rules is opened.
  const std::wstring& stored = contacts_[static_cast<std::size_t>(kind)];
  const std::wstring link = ContactLink(kind, stored);
  // The link is opened only when it is nonempty, ContactLink gives back exactly the stored text,
  // and an opener is set.
  if (link.empty() || link != stored || !opener_) return false;
  return opener_(link);
}

}  // namespace tandrel

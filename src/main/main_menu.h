#pragma once

// The main window's menu bar as data: every item in menu-bar order with the component name, caption
// and Tag that the shared click handlers switch on. The window builds its menus from this table and
// disables the items whose owning module is not part of the program yet.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

enum class MenuItemKind {
  Menu,       // opens a submenu; a top-level menu is a Menu whose parent is empty
  Command,    // an ordinary item
  Generated,  // a place holder: at run time the window puts the items named name + n (or + field) here
};

enum class CaptionSource {
  Fixed,     // the caption of the table
  ViewKind,  // set for the current view by HyojiYosik; InitialCaption gives it
  RunTime,   // set from the program's state (version, data folder, choice-list titles, url caption)
};

struct MenuItemSpec {
  const char* name = "";
  const char* caption = "";
  int tag = 0;
  const char* parent = "";  // "" for a top-level menu
  // A real menu shortcut in Qt's portable text. Keys written inside a caption are handled by the
  // window's key handler, which must see them first; so they are never menu shortcuts.
  const char* shortcut = "";
  // The one-of-n check group (the prefix that MenuCheckCon takes), or "".
  const char* checkGroup = "";
  // The module that carries the item out: "main", "datasets", "repair", "selection", "entry",
  // "word_list", "external_editor", "extraction", "alarms", "zodiac_calendar", "my_calendar",
  // "definition_editor", "choice_list_editor", "password_window", "export", "csv_import", "ical_import",
  // "previous_import", "trash", "backup", "restore", "help", "online".
  const char* owner = "main";
  MenuItemKind kind = MenuItemKind::Command;
  CaptionSource captionSource = CaptionSource::Fixed;
  bool hiddenAtStart = false;
};

// Every item, each parent before its children, siblings in menu order.
std::span<const MenuItemSpec> MainMenuItems();
const MenuItemSpec* FindMenuItem(std::string_view name);
// The items directly under a menu, in order; "" gives the top-level menus.
std::vector<const MenuItemSpec*> MenuChildren(std::string_view parent);
std::vector<const MenuItemSpec*> MenuItemsOwnedBy(std::string_view owner);

// The caption an item shows in a view (viewKind 1..4): the view's date-move caption for the items of
// HyojiYosik, the table caption otherwise (empty for run-time captions).
std::string InitialCaption(const MenuItemSpec& item, int viewKind);

// "ﾊﾞｰｼﾞｮﾝ 1.062 2012年1月11日" for version 1062 and the release date text " 2012年1月11日".
std::string VersionCaption(int programVersion, std::string_view releaseDateText);
// "現データ " + the current data set's folder.
std::string CurrentDataCaption(const std::filesystem::path& dataFolder);

}  // namespace tesma

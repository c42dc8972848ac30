#pragma once

// The modules that carry out items of the main window's menus, registered from their own files: a
// window's module names its owner (the owner field of the menu table), the items it adds to the menus
// beyond the table's, and the handler the main window calls when one of its items is chosen. The main
// window enables the items of every registered owner and knows nothing else of the module.
//
//   // in trash/trash_form.cpp
//   namespace {
//   const MenuOwnerRegistration kTrashMenu{{.owner = "trash", .handler = [](MenuHost& host, const MenuItemSpec&) {
//     if (OpenWindow<TTrashF>(host.App(), {}, &host.Window()).Changed()) host.RereadView();
//     host.ReadTitleAndRow();
//   }}};
//   }  // namespace
//
// A registration in a static library is linked only when the library is linked whole: the library's
// CMakeLists says tesma_menu_owner_library(<target>) (cmake/Tesma.cmake), and the program links every
// such library.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "main/main_menu.h"

class QWidget;

namespace tesma {

struct AppContext;

// What a registered handler may ask of the main window.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  virtual AppContext& App() = 0;
  // The main window, the parent of what the handler opens.
  virtual QWidget& Window() = 0;
  // The view is read again from the data set (after entries changed).
  virtual void RereadView() = 0;
  // The definitions and choice lists are read again and the grid rebuilt on them, then the view
  // (after the definitions were registered).
  virtual void ReloadDefinitions() = 0;
  // The view's title and the current row are said again (after a window closed), after leadIn when
  // the window's outcome is worth a word of its own ("保存 終わり ").
  virtual void ReadTitleAndRow(const std::string& leadIn = {}) = 0;
  // The entry clipboard may have changed: the paste item follows it.
  virtual void CopyBufferChanged() {}
  // The trash item is enabled again by the number of entries in the trash.
  virtual void CountTrash() = 0;
  // The main window closes, which ends the program.
  virtual void Close() = 0;
};

struct MenuOwner {
  std::string owner = {};
  // Items beyond the menu table's, each under an existing parent menu, in the order given; their
  // owner field must name this owner.
  std::vector<MenuItemSpec> items = {};
  std::function<void(MenuHost& host, const MenuItemSpec& item)> handler = {};
};

class MenuOwners {
 public:
  // Registers owner; a second registration of the same owner replaces the first.
  void Add(MenuOwner owner);
  void Remove(std::string_view owner);
  const MenuOwner* Find(std::string_view owner) const;
  // The registered owners' own items, in registration order.
  std::vector<const MenuItemSpec*> AddedItems() const;
  const MenuItemSpec* FindAddedItem(std::string_view name) const;

 private:
  std::vector<MenuOwner> owners_;
};

// Every owner the program's modules registered.
MenuOwners& ProgramMenuOwners();

// Registers owner in ProgramMenuOwners() when the program starts (as a namespace-scope object).
struct MenuOwnerRegistration {
  explicit MenuOwnerRegistration(MenuOwner owner) { ProgramMenuOwners().Add(std::move(owner)); }
};

}  // namespace tesma

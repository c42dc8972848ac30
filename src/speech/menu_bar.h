#pragma once

// A secondary window's menu bar as a table: menus and items with their component names, captions and
// Tags, built into a menu bar that speaks (speech/speaking_menus.h), runs every item through the
// window's guard, and keeps the standard edit items in step with the text control they act on.
//
//   constexpr MenuBarItem kMenus[] = {
//       MenuOf("file", "ファイル(&F)"),
//       ItemOf("tourokug", "登録            F5", kRegisterTag, "file", {.enabled = false}),
//       ItemOf("Exit1", "終了(&X)", kExitTag, "file"),
//       MenuOf("edit", "編集(&E)"),
//       StandardEditItems("edit"),  // Cut1, Copy1, Paste1, All1
//   };
//   menus_ = new WindowMenuBar(*conventions_, kMenus, [this](const MenuBarItem& item) { MenuClick(item.tag); });
//   layout->setMenuBar(menus_->Bar());
//
// While the menu bar or one of its menus has the keys, the window's key handler, Enter and Escape
// are not the window's: the menus keep their own keys (see WindowConventions).

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;

namespace tesma {

class WindowConventions;

enum class MenuBarKind {
  Menu,          // a menu; top-level when it names no menu it is in
  Item,          // an ordinary item
  StandardEdit,  // place holder for the four standard edit items
};

struct MenuBarState {
  bool enabled = true;
  bool visible = true;
};

struct MenuBarItem {
  const char* name = "";
  const char* caption = "";
  int tag = 0;
  const char* menu = "";  // the name of the menu the item is in
  MenuBarKind kind = MenuBarKind::Item;
  MenuBarState state = {};
};

constexpr MenuBarItem MenuOf(const char* name, const char* caption, const char* menu = "") {
  return {.name = name, .caption = caption, .menu = menu, .kind = MenuBarKind::Menu};
}
constexpr MenuBarItem ItemOf(const char* name, const char* caption, int tag, const char* menu,
                             MenuBarState state = {}) {
  return {.name = name, .caption = caption, .tag = tag, .menu = menu, .state = state};
}
constexpr MenuBarItem StandardEditItems(const char* menu) { return {.menu = menu, .kind = MenuBarKind::StandardEdit}; }

// The standard edit operations, in the order of their items.
enum class EditOp { Cut, Copy, Paste, SelectAll };
// The word said after each (切り取り, コピー, 貼り付け, 全て選択).
const char* EditOpWord(EditOp op);
// Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A; nullopt for any other key.
std::optional<EditOp> EditOpOfKey(const QKeyEvent& key);
// Carries out op on a QLineEdit or QPlainTextEdit; false for any other control.
bool ApplyEditOp(QWidget* control, EditOp op);

class WindowMenuBar : public QObject {
 public:
  using Handler = std::function<void(const MenuBarItem& item)>;

  // The bar becomes a child of the conventions' window; the items are copied.
  WindowMenuBar(WindowConventions& conventions, std::span<const MenuBarItem> items, Handler handler);

  QMenuBar* Bar() const { return bar_; }
  // An item by name; a menu gives the action that opens it.
  QAction* Action(const std::string& name) const;
  QMenu* Menu(const std::string& name) const;

  // ---- the standard edit items ----
  // The text control the edit items act on (nullptr: none). When not set, the control of the window
  // that had the focus last, outside the menus, when it is a QLineEdit or a QPlainTextEdit. A
  // read-only one can only be copied from.
  void SetEditTarget(std::function<QWidget*()> target) { editTarget_ = std::move(target); }
  // Works out the items' enabled states from the target's selection and the clipboard (also done
  // when the menu opens and when the clipboard changes).
  void UpdateEditItems();
  bool EditOpEnabled(EditOp op) const;
  // The operation on the target, and its word said.
  void RunEditOp(EditOp op);

 private:
  void Add(const MenuBarItem& item);
  QMenu* MenuFor(const char* name);

  WindowConventions& conventions_;
  Handler handler_;
  QMenuBar* bar_;
  std::vector<MenuBarItem> items_;
  std::vector<std::pair<std::string, QAction*>> actions_;
  std::vector<std::pair<std::string, QMenu*>> menus_;
  QAction* editActions_[4] = {};
  QWidget* EditTarget() const;

  std::function<QWidget*()> editTarget_;
  QPointer<QWidget> lastFocus_;
};

}  // namespace tesma

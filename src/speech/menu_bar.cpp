/*
 * Builds a window's menu bar from a table and connects its items to the window's handler. The
 * constructor copies the table, adds the entries in order and then makes the menus speak. If the
 * table has the standard edit items, it also follows the clipboard and the focus, so that
 * UpdateEditItems can enable them for the text control EditTarget finds. Triggered items run
 * through the Guarded call of the conventions.
 */
#include "speech/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "speech/speaking_menus.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

struct StandardEditItem {
  const char* name;
  const char* caption;
};

// In EditOp order.
constexpr StandardEditItem kStandardEditItems[] = {
    {"Cut1", "切り取り(&T)      Ctrl+X"},
    {"Copy1", "コピー(&C)         Ctrl+C"},
    {"Paste1", "貼り付け(&P)      Ctrl+V"},
    {"All1", "すべて選択(&S)   Ctrl+A"},
};

// The two text controls share these method names but no base class that declares them, hence a
// template.
template <typename Field>
void Apply(Field& field, EditOp op) {
  switch (op) {
    case EditOp::Cut:
      field.cut();
      return;
    case EditOp::Copy:
      field.copy();
      return;
    case EditOp::Paste:
      field.paste();
      return;
    case EditOp::SelectAll:
      field.selectAll();
      return;
  }
}

}  // namespace

const char* EditOpWord(EditOp op) {
  // Indexed by the value of EditOp, so the words must stay in the order of the enum.
  static constexpr const char* kWords[] = {"切り取り", "コピー", "貼り付け", "全て選択"};
  return kWords[static_cast<int>(op)];
}

std::optional<EditOp> EditOpOfKey(const QKeyEvent& key) {
  // The match is exact: Ctrl+Shift+C is no edit key, while a keypad flag is disregarded.
  if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return std::nullopt;
  switch (key.key()) {
    case Qt::Key_X:
      return EditOp::Cut;
    case Qt::Key_C:
      return EditOp::Copy;
    case Qt::Key_V:
      return EditOp::Paste;
    case Qt::Key_A:
      return EditOp::SelectAll;
    default:
      return std::nullopt;
  }
}

bool ApplyEditOp(QWidget* control, EditOp op) {
  // qobject_cast gives null for a null control, so having no target ends in false as well.
  if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
    Apply(*memo, op);
    return true;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    Apply(*edit, op);
    return true;
  }
  return false;
}

WindowMenuBar::WindowMenuBar(WindowConventions& conventions, std::span<const MenuBarItem> items, Handler handler)
    : QObject(conventions.Window()),
      conventions_(conventions),
      handler_(std::move(handler)),
      bar_(new QMenuBar(conventions.Window())),
      items_(items.begin(), items.end()) {
  // Walks the copy in items_, not the caller's span, because Add keeps pointers to the elements.
  for (const MenuBarItem& item : items_) Add(item);
  AttachSpeakingMenus(*bar_, conventions_.Voice());
  // Null when the table has no standard edit items; neither signal is needed then.
  if (editActions_[0]) {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { conventions_.Guarded([this] { UpdateEditItems(); }); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      // Menus are windows of their own and the bar is excluded, so lastFocus_ keeps the text
      // control while the user is in the menus.
      if (now && now->window() == conventions_.Window() && !qobject_cast<QMenuBar*>(now)) lastFocus_ = now;
    });
  }
}

QMenu* WindowMenuBar::MenuFor(const char* name) {
  for (const auto& [menuName, menu] : menus_) {
    if (menuName == name) return menu;
  }
  return nullptr;
}

void WindowMenuBar::Add(const MenuBarItem& item) {
  // A menu must stand in the table before its entries. Items whose menu is not found are left out,
  // whereas a menu in that position becomes top-level.
  QMenu* parent = *item.menu == '\0' ? nullptr : MenuFor(item.menu);
  switch (item.kind) {
    case MenuBarKind::Menu: {
      QMenu* menu =
          parent ? parent->addMenu(QString::fromUtf8(item.caption)) : bar_->addMenu(QString::fromUtf8(item.caption));
      menu->setObjectName(QString::fromUtf8(item.name));
      menus_.emplace_back(item.name, menu);
      actions_.emplace_back(item.name, menu->menuAction());
      menu->menuAction()->setEnabled(item.state.enabled);
      menu->menuAction()->setVisible(item.state.visible);
      return;
    }
    case MenuBarKind::StandardEdit: {
      if (!parent) return;
      for (int op = 0; op < 4; ++op) {
        const StandardEditItem& standard = kStandardEditItems[op];
        QAction* action = parent->addAction(QString::fromUtf8(standard.caption));
        action->setObjectName(QString::fromUtf8(standard.name));
        connect(action, &QAction::triggered, this,
                [this, op] { conventions_.Guarded([this, op] { RunEditOp(static_cast<EditOp>(op)); }); });
        actions_.emplace_back(standard.name, action);
        // Stored at the position of its EditOp, which is how UpdateEditItems and EditOpEnabled
        // find it.
        editActions_[op] = action;
      }
      // The states are worked out again on opening, since a changed selection sends no signal
      // here.
      connect(parent, &QMenu::aboutToShow, this, [this] { conventions_.Guarded([this] { UpdateEditItems(); }); });
      return;
    }
    case MenuBarKind::Item: {
      if (!parent) return;
      QAction* action = parent->addAction(QString::fromUtf8(item.caption));
      action->setObjectName(QString::fromUtf8(item.name));
      action->setEnabled(item.state.enabled);
      action->setVisible(item.state.visible);
      // Points into items_ and is used at each trigger, so items_ must not grow or be reassigned
      // after construction.
      const MenuBarItem* spec = &item;
      connect(action, &QAction::triggered, this,
              [this, spec] { conventions_.Guarded([this, spec] { handler_(*spec); }); });
      actions_.emplace_back(item.name, action);
      return;
    }
  }
}

QAction* WindowMenuBar::Action(const std::string& name) const {
  for (const auto& [itemName, action] : actions_) {
    if (itemName == name) return action;
  }
  return nullptr;
}

QMenu* WindowMenuBar::Menu(const std::string& name) const {
  for (const auto& [menuName, menu] : menus_) {
    if (menuName == name) return menu;
  }
  return nullptr;
}

QWidget* WindowMenuBar::EditTarget() const {
  // A target function has the last word: if it returns null, the focus is not consulted.
  if (editTarget_) return editTarget_();
  QWidget* focus = conventions_.Window()->focusWidget();
  // lastFocus_ is a QPointer and gives null once its control is destroyed.
  return focus && !qobject_cast<QMenuBar*>(focus) ? focus : lastFocus_.data();
}

void WindowMenuBar::UpdateEditItems() {
  if (!editActions_[0]) return;
  // All four stay false, and the items disabled, when the target is not a text control.
  bool cut = false, copy = false, paste = false, all = false;
  QWidget* target = EditTarget();
  const bool clipboardText = !QGuiApplication::clipboard()->text().isEmpty();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) {
    const qsizetype selected = memo->textCursor().selectedText().size();
    copy = selected > 0;
    cut = copy && !memo->isReadOnly();
    paste = !memo->isReadOnly() && clipboardText;
    // Offered while something is left to select: with 5 of 5 characters selected it is off, with 2
    // of 5 on, and in an empty field off.
    all = selected < memo->toPlainText().size();
  } else if (auto* edit = qobject_cast<QLineEdit*>(target)) {
    const qsizetype selected = edit->selectedText().size();
    copy = selected > 0;
    cut = copy && !edit->isReadOnly();
    paste = !edit->isReadOnly() && clipboardText;
    all = selected < edit->text().size();
  }
  const bool enabled[] = {cut, copy, paste, all};
  for (int op = 0; op < 4; ++op) editActions_[op]->setEnabled(enabled[op]);
}

bool WindowMenuBar::EditOpEnabled(EditOp op) const {
  // The entry is null when the table had no standard edit items, which counts as disabled.
  QAction* action = editActions_[static_cast<int>(op)];
  return action && action->isEnabled();
}

void WindowMenuBar::RunEditOp(EditOp op) {
  // Without a text control nothing is done, so no word is said either.
  if (!ApplyEditOp(EditTarget(), op)) return;
  conventions_.SpeakLater(EditOpWord(op));
}

}  // namespace tesma

/*
 * Gives assistive technology its own description of menu items, with the name taken from
 * AccessibleMenuCaption. InstallMenuItemAccessibility registers MenuItemFactory with Qt, which
 * calls it when an object's accessible interface is asked for; the factory answers only for
 * actions shown in a menu or menu bar and leaves other objects to Qt. An AccessibleMenuItem keeps
 * no copy of the item's data: a query looks at the QAction, its owner and its submenu as they are
 * at that moment.
 */
#include "speech/accessible_menu_item.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QWindow>

#include "speech/deferred_speech.h"

namespace tesma {
namespace {

// Stands in for the toolkit's own item, which names an item by its text as it is shown.
class AccessibleMenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit AccessibleMenuItem(QAction* action) : action_(action) {}

  bool isValid() const override { return action_ && Owner(); }
  QObject* object() const override { return action_; }
  QWindow* window() const override {
    QWidget* owner = Owner();
    return owner && owner->window() ? owner->window()->windowHandle() : nullptr;
  }

  QAccessibleInterface* parent() const override {
    QWidget* owner = Owner();
    return owner ? QAccessible::queryAccessibleInterface(owner) : nullptr;
  }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && SubMenu() ? QAccessible::queryAccessibleInterface(SubMenu()) : nullptr;
  }
  int childCount() const override { return SubMenu() ? 1 : 0; }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && SubMenu() && child->object() == SubMenu() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!action_) return {};
    switch (t) {
      case QAccessible::Name:
        return AccessibleMenuCaption(action_->text());
      case QAccessible::Accelerator:
        // A set shortcut wins; otherwise the marked letter of the caption counts, so &File without
        // a shortcut gives Alt+F where the platform has mnemonics.
        if (!action_->shortcut().isEmpty()) return action_->shortcut().toString(QKeySequence::NativeText);
        return QKeySequence::mnemonic(action_->text()).toString(QKeySequence::NativeText);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    QWidget* owner = Owner();
    if (!owner || !action_) return {};
    // The geometry is relative to the owner and has to be moved to screen coordinates: an area at
    // (0, 24) in a menu at (100, 50) is reported at (100, 74).
    QRect area;
    if (auto* menu = qobject_cast<QMenu*>(owner)) area = menu->actionGeometry(action_);
    if (auto* bar = qobject_cast<QMenuBar*>(owner)) area = bar->actionGeometry(action_);
    return QRect(owner->mapToGlobal(area.topLeft()), area.size());
  }
  QAccessible::Role role() const override {
    return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    QWidget* owner = Owner();
    if (!action_ || !owner) return s;
    if (!owner->isVisible() || !action_->isVisible()) s.invisible = true;
    if (auto* menu = qobject_cast<QMenu*>(owner)) s.focused = menu->activeAction() == action_;
    if (auto* bar = qobject_cast<QMenuBar*>(owner)) s.focused = bar->activeAction() == action_;
    if (owner->style()->styleHint(QStyle::SH_Menu_MouseTracking)) s.hotTracked = true;
    // A separator counts as disabled even if its action is enabled, in step with actionNames,
    // which offers nothing for it.
    s.disabled = action_->isSeparator() || !action_->isEnabled();
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    s.hasPopup = SubMenu() != nullptr;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast picks the action base of this object; a void pointer made straight from this need
    // not point to that base.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override {
    if (!action_ || !action_->isEnabled() || action_->isSeparator()) return {};
    return {SubMenu() ? showMenuAction() : pressAction()};
  }
  void doAction(const QString& actionName) override {
    if (!action_ || !action_->isEnabled()) return;
    if (actionName == pressAction()) {
      action_->trigger();
    } else if (actionName == showMenuAction()) {
      if (SubMenu()->isVisible()) {
        SubMenu()->hide();
      } else if (auto* bar = qobject_cast<QMenuBar*>(Owner())) {
        bar->setActiveAction(action_);
      } else if (auto* menu = qobject_cast<QMenu*>(Owner())) {
        menu->setActiveAction(action_);
      }
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // The menu or menu bar the item is shown in.
  QWidget* Owner() const {
    if (!action_) return nullptr;
    // An action can also belong to toolbars and other widgets, which are passed over. With several
    // menus the first one found counts, and parent, rect and state all speak of that one.
    for (QObject* object : action_->associatedObjects()) {
      if (qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object)) return static_cast<QWidget*>(object);
    }
    return nullptr;
  }
  QMenu* SubMenu() const { return action_ ? action_->menu() : nullptr; }

  // Becomes null when the action is deleted, since the interface does not own it; this is why the
  // methods test it first.
  QPointer<QAction> action_;
};

QAccessibleInterface* MenuItemFactory(const QString& className, QObject* object) {
  // Qt tries the class names of an object from its own up through its bases, so subclasses of
  // QAction arrive here under this name too.
  if (className != QLatin1String("QAction")) return nullptr;
  auto* action = qobject_cast<QAction*>(object);
  if (!action) return nullptr;
  for (QObject* shownIn : action->associatedObjects()) {
    if (qobject_cast<QMenu*>(shownIn) || qobject_cast<QMenuBar*>(shownIn)) return new AccessibleMenuItem(action);
  }
  return nullptr;
}

}  // namespace

QString AccessibleMenuCaption(const QString& caption) { return SpokenCaption(caption).simplified(); }

void InstallMenuItemAccessibility() {
  // The initialiser of a function-local static runs once, so a second call does not register the
  // factory again.
  static const bool installed = [] {
    QAccessible::installFactory(MenuItemFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace tesma

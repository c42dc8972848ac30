#include "speech/speaking_menus.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleFactory>

#include "speech/accessible_menu_item.h"
#include "speech/deferred_speech.h"

namespace tesma {
namespace {

constexpr char kHookedProperty[] = "tesmaSpeakingMenu";

// Windows' menu keys: Alt alone enters the menu bar, and disabled items can be highlighted (and so
// heard) while moving through a menu.
class WindowsMenuKeysStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_MenuBar_AltKeyNavigation || hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// One for the whole program, owned by the application, so that no menu outlives its style.
QStyle* MenuKeysStyle() {
  static QStyle* style = [] {
    auto* made = new WindowsMenuKeysStyle(QStyleFactory::create(QApplication::style()->name()));
    made->setParent(QCoreApplication::instance());
    return made;
  }();
  return style;
}

class SpeakingMenus final : public QObject {
 public:
  SpeakingMenus(QMenuBar& bar, Speech& speech) : QObject(&bar), bar_(bar), announcer_(speech, this) {
    bar.setStyle(MenuKeysStyle());
    bar.installEventFilter(this);
    connect(&bar, &QMenuBar::hovered, this, [this](QAction* action) { Highlighted(action); });
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &bar);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, [this] { ToggleMenuBar(); });
    for (QAction* action : bar.actions()) HookItem(action);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged) {
      HookItem(static_cast<QActionEvent*>(event)->action());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void HookItem(QAction* action) {
    if (action != nullptr && action->menu() != nullptr) Hook(action->menu());
  }

  void Hook(QMenu* menu) {
    if (menu->property(kHookedProperty).toBool()) return;
    menu->setProperty(kHookedProperty, true);
    menu->setStyle(MenuKeysStyle());
    menu->installEventFilter(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      announcer_.SetPrefix(SpokenCaption(menu->title()));
      announcer_.SpeakLater(QString());
    });
    connect(menu, &QMenu::hovered, this, [this](QAction* action) { Highlighted(action); });
    for (QAction* action : menu->actions()) HookItem(action);
  }

  void Highlighted(QAction* action) {
    if (action == nullptr || action->isSeparator()) return;
    announcer_.SpeakLater(MenuItemReading(*action));
  }

  // F10 does what Alt alone does: the menu bar's own handling of Alt is given Alt pressed and released
  // where the focus is.
  void ToggleMenuBar() {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != bar_.window()) target = bar_.window();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : target,
                                &release);
  }

  QMenuBar& bar_;
  DeferredAnnouncer announcer_;
};

}  // namespace

void AttachSpeakingMenus(QMenuBar& bar, Speech& speech) {
  InstallMenuItemAccessibility();
  new SpeakingMenus(bar, speech);
}

QString MenuItemReading(const QAction& action) {
  QString reading = SpokenCaption(action.text());
  if (action.isCheckable() && action.isChecked()) reading += QStringLiteral(" ﾁｪｯｸ");
  if (!action.isEnabled()) reading += QStringLiteral(" 使用不可");
  return reading;
}

}  // namespace tesma

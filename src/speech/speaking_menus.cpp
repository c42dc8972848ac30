#include "speech/speaking_menus.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <algorithm>

#include "speech/accessible_menu_item.h"
#include "speech/deferred_speech.h"

namespace tesma {
namespace {

constexpr char kHookedProperty[] = "tesmaSpeakingMenu";

// Windows' menu keys: Alt alone enters the menu bar, and disabled items can be highlighted (and so
// heard) while moving through a menu.
// The captions carry their keys padded with blanks; the menus show those keys in the shortcut
// column, all starting at one place, while the captions themselves (and what is said) stay as written.
class WindowsMenuKeysStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_MenuBar_AltKeyNavigation || hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || item == nullptr) return QProxyStyle::drawControl(element, option, painter, widget);
    QStyleOptionMenuItem shown = *item;
    shown.text = MenuItemShownText(item->text);
    shown.reservedShortcutWidth = std::max(item->reservedShortcutWidth, ShortcutColumnWidth(widget, item->fontMetrics));
    QProxyStyle::drawControl(element, &shown, painter, widget);
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize made = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Room for the column the written keys are drawn in, beside the caption as the menu measured it.
    if (type == CT_MenuItem && item != nullptr) made.rwidth() += ShortcutColumnWidth(widget, item->fontMetrics);
    return made;
  }

 private:
  // The widest written key of the menu's items, and a gap before it.
  static int ShortcutColumnWidth(const QWidget* widget, const QFontMetrics& metrics) {
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (menu == nullptr) return 0;
    int widest = 0;
    for (const QAction* action : menu->actions()) {
      const QString shown = MenuItemShownText(action->text());
      const qsizetype tab = shown.indexOf(QLatin1Char('\t'));
      if (tab >= 0) widest = std::max(widest, metrics.horizontalAdvance(shown.mid(tab + 1)));
    }
    return widest == 0 ? 0 : widest + metrics.horizontalAdvance(QStringLiteral("  "));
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

// A palette a widget takes whole: the one a widget shows marks none of its roles as set, and setting
// it would give the widget its own default colours back.
QPalette EveryRoleOf(const QPalette& shown) {
  QPalette palette;
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      if (r != QPalette::NoRole) palette.setBrush(g, r, shown.brush(g, r));
    }
  }
  return palette;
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
      // A menu is a window of its own and takes no colours from the window it belongs to: it is
      // given the menu bar's, which are the window's colour scheme.
      menu->setPalette(EveryRoleOf(bar_.palette()));
      announcer_.SetPrefix(SpokenCaption(menu->title()));
      announcer_.SpeakLater(QString());
    });
    connect(menu, &QMenu::hovered, this, [this](QAction* action) { Highlighted(action); });
    // A submenu closed with Escape or Left hands the keys back to its menu, on the item that opened
    // it; the menu says nothing of its own then, so the item is said again. Once the user's choice or
    // a click has closed every menu, the menu is gone too and nothing is said.
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
      QTimer::singleShot(0, this, [this, menu = QPointer<QMenu>(menu)] {
        if (menu == nullptr) return;
        for (QWidget* parent = menu->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
          auto* opener = qobject_cast<QMenu*>(parent);
          if (opener == nullptr) continue;
          if (opener->isVisible() && opener->activeAction() == menu->menuAction()) Highlighted(opener->activeAction());
          return;
        }
      });
    });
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

QString MenuItemShownText(const QString& caption) {
  const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); };
  QString head = caption;
  QString key;
  if (const qsizetype tab = head.indexOf(QLatin1Char('\t')); tab >= 0) {
    key = head.mid(tab + 1);
    head.truncate(tab);
  }
  qsizetype end = head.size();
  while (end > 0 && blank(head[end - 1])) --end;
  qsizetype start = end;
  while (start > 0 && !blank(head[start - 1])) --start;
  qsizetype runStart = start;
  while (runStart > 0 && blank(head[runStart - 1])) --runStart;
  const QString written = head.mid(start, end - start);
  const bool keyLike = !written.isEmpty() && std::all_of(written.begin(), written.end(), [](QChar c) {
    return c.unicode() > 0x20 && c.unicode() < 0x7f;
  });
  // One ASCII blank is part of the caption ("(&0) 標準"); a wider gap, or a full-width one, sets a key off.
  const bool setOff = start - runStart >= 2 || (start > runStart && head[runStart] == QChar(0x3000));
  if (keyLike && setOff && runStart > 0) {
    // The written key is what the caption promises; a QAction's own shortcut names the same key.
    key = written;
    end = runStart;
  }
  head.truncate(end);
  return key.isEmpty() ? head : head + QLatin1Char('\t') + key;
}

QString MenuItemReading(const QAction& action) {
  QString reading = SpokenCaption(action.text());
  if (action.isCheckable() && action.isChecked()) reading += QStringLiteral(" ﾁｪｯｸ");
  if (!action.isEnabled()) reading += QStringLiteral(" 使用不可");
  return reading;
}

}  // namespace tesma

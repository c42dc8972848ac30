#pragma once

// Menus that speak for themselves, as a screen reader on Windows read them: the menu's caption when
// it opens, each highlighted item as the user moves, and the menu bar reached with Alt alone or F10.

#include <QString>

class QAction;
class QMenuBar;

namespace tesma {

class Speech;

// Once per menu bar; menus and items added later speak too. The helper lives as long as the bar.
void AttachSpeakingMenus(QMenuBar& bar, Speech& speech);

// An item as it is spoken: its caption without the accelerator marker, then " ﾁｪｯｸ" when it is
// checked and " 使用不可" when it cannot be chosen.
QString MenuItemReading(const QAction& action);

// An item's caption as the menu shows it: the key written at its end after a run of blanks becomes
// the shortcut column's text, after a tab, as Qt lays out a QAction's shortcut; a caption that names
// no key stays as it is. "登録            F5" → "登録\tF5"; "(&0) 標準" unchanged.
QString MenuItemShownText(const QString& caption);

}  // namespace tesma

/*
 * Turns full-width number characters in key presses and input-method commits into ASCII.
 * FoldNumberEntry runs the event's text through FoldedNumberText and, only if that changed it,
 * sends the control a rebuilt event at once.
 */
#include "speech/number_entry.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

namespace tesma {

QString FoldedNumberText(const QString& text) {
  QString folded = text;
  for (QChar& c : folded) {
    const char16_t u = c.unicode();
    if (u >= u'０' && u <= u'９') {
      // Full-width digits are consecutive, so the offset carries over: '３' lies 3 past '０' and
      // becomes '3'.
      c = QChar(u'0' + (u - u'０'));
    } else if (u == u'：') {
      c = QLatin1Char(':');
    } else if (u == u'／') {
      c = QLatin1Char('/');
    }
  }
  return folded;
}

bool FoldNumberEntry(QWidget* control, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString folded = FoldedNumberText(key->text());
    // Folded text folds to itself, so a replacement that comes back through here passes unchanged
    // instead of being sent again endlessly.
    if (folded == key->text()) return false;
    // One character is also the key of that character, as the keyboard would have sent it.
    const int code = folded.size() == 1 && folded.at(0).unicode() < 0x80 ? folded.at(0).unicode() : key->key();
    QKeyEvent replacement(key->type(), code, key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                          key->nativeModifiers(), folded, key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(control, &replacement);
    return true;
  }
  if (event->type() == QEvent::InputMethod) {
    auto* input = static_cast<QInputMethodEvent*>(event);
    const QString folded = FoldedNumberText(input->commitString());
    if (folded == input->commitString()) return false;
    QInputMethodEvent replacement(input->preeditString(), input->attributes());
    // Keeps the original replacement range, so the commit still overwrites the same surrounding
    // text.
    replacement.setCommitString(folded, input->replacementStart(), input->replacementLength());
    QCoreApplication::sendEvent(control, &replacement);
    return true;
  }
  return false;
}

}  // namespace tesma

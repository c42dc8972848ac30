/*
 * Text entering a Qt field is compared with its CP932 round-trip form and replaced where the two
 * differ. Filter rewrites key presses, input-method commits and paste keys before the control
 * handles them; the slots connected by Attach repair text that is already in the field, from a
 * queued call. Both ways rest on ChangesOf, which lists the stretches to replace in ascending
 * order, so callers apply them from the last to the first. Replacement events and repairs can come
 * back through the same checks, which let text pass once cleaning leaves it unchanged.
 */
#include "speech/cp932_guard.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <vector>

#include "common/sjis.h"

namespace tesma {
namespace {

// Qt's text documents hold these between blocks and lines; they never reach a file as such (the
// plain text of a document turns them into line breaks and blanks).
bool IsDocumentMark(char32_t c) { return c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xA0; }

// The cleaned form of one character: itself, its round-trip form, or nothing when CP932 cannot hold it.
QString CleanChar(char32_t c, bool& refused) {
  // Must come first: toRawText gives paragraph breaks as U+2029, which CP932 lacks, so a repair
  // would otherwise drop them and join the paragraphs.
  if (IsDocumentMark(c)) return QString::fromUcs4(&c, 1);
  if (Cp932CharLength(c) == 0) {
    refused = true;
    return {};
  }
  std::string utf8;
  AppendUtf8(utf8, c);
  return QString::fromStdString(Cp932RoundTrip(utf8));
}

// One stretch of a text that cleaning changes: [from, to) in UTF-16 units and what replaces it.
struct Change {
  // Both offsets count in the text before any replacement.
  qsizetype from;
  qsizetype to;
  QString replacement;
};

// refused is only ever set here, not cleared. Example: in "A〜😀" the 〜 gives {1, 2, "～"}; the
// emoji, units 2 and 3, touches it and is dropped, so the result is the single change {1, 4, "～"}.
std::vector<Change> ChangesOf(const QString& text, bool& refused) {
  std::vector<Change> changes;
  qsizetype i = 0;
  while (i < text.size()) {
    qsizetype at = i;
    char32_t c = text.at(i).unicode();
    // The bounds test keeps a high surrogate at the very end from reading past the text; it is
    // then taken as a single unit.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      i += 2;
    } else {
      ++i;
    }
    // Half a surrogate pair is no character and has no UTF-8 form, so it is dropped without
    // reaching CleanChar.
    QString cleaned = QChar::isSurrogate(c) ? QString() : CleanChar(c, refused);
    if (QChar::isSurrogate(c)) refused = true;
    if (cleaned == text.mid(at, i - at)) continue;
    if (!changes.empty() && changes.back().to == at) {
      changes.back().to = i;
      changes.back().replacement += cleaned;
    } else {
      changes.push_back({at, i, cleaned});
    }
  }
  return changes;
}

// Back to front, because a replacement of another length would shift the offsets of the changes
// after it.
QString Apply(const QString& text, const std::vector<Change>& changes) {
  QString out = text;
  for (auto it = changes.rbegin(); it != changes.rend(); ++it)
    out.replace(it->from, it->to - it->from, it->replacement);
  return out;
}

}  // namespace

// A result that differs from text does not imply refused: a character may merely have taken its
// round-trip form.
QString Cp932Clean(const QString& text, bool* refused) {
  bool dropped = false;
  std::vector<Change> changes = ChangesOf(text, dropped);
  if (refused) *refused = dropped;
  return changes.empty() ? text : Apply(text, changes);
}

Cp932Guard::Cp932Guard(std::function<void()> onRefused, QObject* parent)
    : QObject(parent), onRefused_(std::move(onRefused)) {}

// Call it once per control, since each call connects another repair slot. Those slots are
// connected even when installFilter is false.
void Cp932Guard::Attach(QWidget* control, bool installFilter) {
  bool guarded = true;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    CleanLineEditLater(edit);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
    CleanDocumentLater(memo, memo->document());
  } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
    // Only plain text enters; formatting from a pasted page would be lost on saving anyway.
    rich->setAcceptRichText(false);
    CleanDocumentLater(rich, rich->document());
  } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) {
    // The combo box forwards its keys to the line edit itself, so its own events are the ones to watch.
    CleanLineEditLater(combo->lineEdit());
  } else {
    guarded = false;
  }
  if (guarded && installFilter) control->installEventFilter(this);
}

bool Cp932Guard::eventFilter(QObject* watched, QEvent* event) {
  auto* control = qobject_cast<QWidget*>(watched);
  return control && Filter(control, event);
}

bool Cp932Guard::Filter(QWidget* control, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Asked before the key's own text, because what a paste enters comes from the clipboard.
    if (key->matches(QKeySequence::Paste)) return Paste(control);
    const QString text = key->text();
    // Arrows, function keys and the like enter nothing.
    if (text.isEmpty()) return false;
    bool refused = false;
    QString clean = Cp932Clean(text, &refused);
    if (clean == text) return false;
    if (refused) Refused();
    // With nothing left no key is sent on, yet the original is still swallowed by returning true.
    if (!clean.isEmpty()) {
      QKeyEvent replacement(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                            key->nativeModifiers(), clean, key->isAutoRepeat(), key->count());
      // Delivered before sendEvent returns, so the event may live on the stack.
      QCoreApplication::sendEvent(control, &replacement);
    }
    return true;
  }
  if (event->type() == QEvent::InputMethod) {
    auto* input = static_cast<QInputMethodEvent*>(event);
    const QString commit = input->commitString();
    // While a composition is still open there is only preedit text; it is checked when it is
    // committed.
    if (commit.isEmpty()) return false;
    bool refused = false;
    QString clean = Cp932Clean(commit, &refused);
    if (clean == commit) return false;
    if (refused) Refused();
    // Sent even when clean is empty, unlike a key press, because the control also needs the
    // preedit text and the replacement range to keep its composition in step.
    QInputMethodEvent replacement(input->preeditString(), input->attributes());
    replacement.setCommitString(clean, input->replacementStart(), input->replacementLength());
    QCoreApplication::sendEvent(control, &replacement);
    return true;
  }
  return false;
}

bool Cp932Guard::Paste(QWidget* control) {
  const QString text = QGuiApplication::clipboard()->text();
  bool refused = false;
  QString clean = Cp932Clean(text, &refused);
  if (clean == text) return false;  // the control pastes it itself
  // A combo box without a line edit gives null here, fails the casts below and ends in return
  // false.
  if (auto* combo = qobject_cast<QComboBox*>(control)) control = combo->lineEdit();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // Inserting from code would alter even a read-only field, so each branch asks first and leaves
    // the key to the control.
    if (edit->isReadOnly()) return false;
    edit->insert(clean);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
    if (memo->isReadOnly()) return false;
    memo->insertPlainText(clean);
  } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
    if (rich->isReadOnly()) return false;
    rich->insertPlainText(clean);
  } else {
    return false;
  }
  if (refused) Refused();
  return true;
}

// Text can also arrive by the context menu, by dragging or by the middle mouse button; what those
// bring is cleaned right after the control has taken it.
void Cp932Guard::CleanLineEditLater(QLineEdit* edit) {
  QPointer<QLineEdit> target(edit);
  // textEdited is not emitted for setText, so text the program loads does not start a repair.
  connect(edit, &QLineEdit::textEdited, this, [this, target](const QString& text) {
    if (Cp932Clean(text) == text) return;
    // Queued so that the field finishes handling the edit first; by then it may be gone, hence the
    // QPointer.
    QMetaObject::invokeMethod(
        this,
        [this, target] {
          if (!target) return;
          // Read afresh, as more may have been typed since; of several queued calls the later ones
          // then find nothing to do.
          const QString current = target->text();
          bool refused = false;
          std::vector<Change> changes = ChangesOf(current, refused);
          if (changes.empty()) return;
          // Saved because setSelection below moves the cursor.
          int cursor = target->cursorPosition();
          for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            target->setSelection(static_cast<int>(it->from), static_cast<int>(it->to - it->from));
            target->insert(it->replacement);
            qsizetype removed = (it->to - it->from) - it->replacement.size();
            // For the change {1, 4, "～"} removed is 2: a cursor at 4 goes to 2, and one at 3,
            // inside the stretch, goes to just after the replacement, also 2.
            if (cursor >= it->to) {
              cursor -= static_cast<int>(removed);
            } else if (cursor > it->from) {
              cursor = static_cast<int>(it->from + it->replacement.size());
            }
          }
          target->setCursorPosition(cursor);
          if (refused) Refused();
        },
        Qt::QueuedConnection);
  });
}

void Cp932Guard::CleanDocumentLater(QWidget* control, QTextDocument* document) {
  QPointer<QTextDocument> target(document);
  QPointer<QWidget> owner(control);
  // Bound to the document the control holds now; one set later would not be watched.
  connect(document, &QTextDocument::contentsChange, this, [this, target, owner](int position, int, int added) {
    if (added <= 0 || !target) return;
    QString entered;
    // Only the inserted range is tested, which spares a scan of the whole document at each key.
    for (int i = position; i < position + added; ++i) entered += target->characterAt(i);
    if (Cp932Clean(entered) == entered) return;
    // Changing the document while it reports a change is not safe; the fix follows at once after.
    QMetaObject::invokeMethod(
        this,
        [this, target, owner] {
          if (!target || !owner) return;
          bool refused = false;
          // Raw text has one UTF-16 unit per document position, so the offsets serve directly as
          // cursor positions.
          std::vector<Change> changes = ChangesOf(target->toRawText(), refused);
          if (changes.empty()) return;
          QTextCursor cursor(target);
          // Joined to the entry's own undo step, so that one undo takes back both.
          cursor.joinPreviousEditBlock();
          for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            cursor.setPosition(static_cast<int>(it->from));
            cursor.setPosition(static_cast<int>(it->to), QTextCursor::KeepAnchor);
            cursor.insertText(it->replacement);
          }
          cursor.endEditBlock();
          if (refused) Refused();
        },
        Qt::QueuedConnection);
  });
}

void Cp932Guard::Refused() {
  if (onRefused_) onRefused_();
}

}  // namespace tesma

/*
 * Chooses what the second reader says after a key, from the selection or the text at the caret.
 * Line edits and memos take the same steps: stop if the reader is inactive or an IME is composing,
 * call SecondReaderPause, read a selection if there is one, and only without one read at the
 * caret. Caret positions go from Qt's UTF-16 units to UTF-8 bytes and then to CP932 offsets, which
 * the line end test and character lookup use. The window state is only read, so prevSelection must
 * still hold the earlier selection.
 */
#include "speech/caret_reading.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

#include "common/sjis.h"
#include "speech/speech.h"
#include "speech/window_context.h"

namespace tesma {
namespace {

bool IsArrow(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}
bool IsTab(int key) { return key == Qt::Key_Tab || key == Qt::Key_Backtab; }

std::string FirstChar(const std::string& text) {
  std::size_t i = 0;
  NextCodePoint(text, i);
  return text.substr(0, i);
}

// The character that ends at UTF-8 offset end; empty at the start.
std::string CharBefore(const std::string& text, std::size_t end) {
  if (end == 0 || end > text.size()) return {};
  // Steps back over UTF-8 continuation bytes (binary 10xxxxxx) to the lead byte: for "aあ" and end
  // 4, start goes 3, 2, 1 and the three bytes of あ are returned.
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return text.substr(start, end - start);
}

// A password field is read by what it shows, never by what it holds.
QString ReadableText(const QLineEdit& field) {
  return field.echoMode() == QLineEdit::Normal ? field.text() : field.displayText();
}

// Step 1 of both readings; true when the field has a selection (and nothing more is to be read).
bool SpeakSelection(Speech& speech, const std::string& selection, const std::string& before, int key) {
  if (selection.empty()) return false;
  std::size_t now = Cp932Length(selection);
  std::size_t then = Cp932Length(before);
  const std::string last = CharBefore(selection, selection.size());
  // The length shows which edge moved. Left growing "c" to "bc" speaks the added "b" at the front;
  // Left shrinking "abc" to "ab" speaks the last character, "b". Right is the mirror image: "ab"
  // to "abc" speaks "c", and "bc" to "c" speaks the new first character.
  if (key == Qt::Key_Left || key == Qt::Key_Up) {
    speech.SecondReaderSpeak(now > then ? FirstChar(selection) : last);
  } else if (key == Qt::Key_Right || key == Qt::Key_Down) {
    speech.SecondReaderSpeak(now < then ? FirstChar(selection) : last);
  } else if (key == Qt::Key_Shift) {
    speech.SecondReaderSpeak(selection);
  }
  return true;
}

std::string SelectionOf(const QTextCursor& cursor) {
  QString text = cursor.selectedText();
  // Qt returns selected text with U+2029 between paragraphs instead of a newline, and U+2028 for a
  // line break inside one.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text.toStdString();
}

void MemoRead(Speech& speech, const SharedWindowState& state, const QTextCursor& cursor, int key) {
  if (!speech.SecondReaderActive() || state.imeComposing) return;
  try {
    speech.SecondReaderPause();
    if (SpeakSelection(speech, SelectionOf(cursor), state.prevSelection, key)) return;
    if (IsTab(key) || key == Qt::Key_F3) return;
    // The line is the line as shown: a long paragraph wraps into several.
    const QTextBlock block = cursor.block();
    const QString blockText = block.text();
    const int inBlock = cursor.positionInBlock();
    int lineStart = 0;
    int lineLength = static_cast<int>(blockText.size());
    // A block without laid-out lines is read whole. For 50 characters wrapped after 30 and the
    // caret at 35, lineStart is 30, lineLength 20 and the caret stands 5 into lineText.
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
      QTextLine line = layout->lineForTextPosition(inBlock);
      if (line.isValid()) {
        lineStart = line.textStart();
        lineLength = line.textLength();
      }
    }
    const QString lineText = blockText.mid(lineStart, lineLength);
    const std::string line = lineText.toStdString();
    const std::size_t caret = lineText.left(inBlock - lineStart).toUtf8().size();
    const std::size_t q = Cp932OffsetOfUtf8(line, caret);
    if (!IsArrow(key)) {
      // After typing, the new character stands before the caret; at the start of the line this is
      // empty.
      speech.SecondReaderSpeakChar(CharBefore(line, caret));
      return;
    }
    // An empty line is start and end at once; the order of the tests makes it 行頭.
    std::string prefix = q == 0 ? "行頭 " : q == Cp932Length(line) ? "行末 " : "";
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      speech.SecondReaderSpeak(prefix + (q == 0 ? line : line.substr(caret)));
    } else {
      speech.SecondReaderSpeak(prefix);
      speech.SecondReaderSpeakChar(Cp932CharAt(line, q));
    }
  } catch (...) {
    // A reading that fails says nothing; typing goes on.
  }
}

}  // namespace

void EditCaretSpeak(Speech& speech, const SharedWindowState& state, const QLineEdit& field, int key) {
  if (!speech.SecondReaderActive() || state.imeComposing) return;
  try {
    speech.SecondReaderPause();
    if (SpeakSelection(speech, SelectedTextOf(field), state.prevSelection, key)) return;
    if (IsTab(key) || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F3) return;
    const QString shown = ReadableText(field);
    const std::string text = shown.toStdString();
    const std::size_t caret = shown.left(field.cursorPosition()).toUtf8().size();
    if (!IsArrow(key)) {
      // A key that could not change a read-only field has nothing to tell: the character at the caret
      // would sound like something typed.
      if (field.isReadOnly()) return;
      speech.SecondReaderSpeakChar(CharBefore(text, caret));
      return;
    }
    const std::size_t p = Cp932OffsetOfUtf8(text, caret);
    std::string prefix;
    // Unlike in a memo, an edge is announced only for the key that runs against it: an empty field
    // gives 行頭 on Left, 行末 on Right and no prefix on Up or Down.
    if (p == 0 && key == Qt::Key_Left) prefix = "行頭 ";
    if (p == Cp932Length(text) && key == Qt::Key_Right) prefix = "行末 ";
    const std::string ch = Cp932CharAt(text, p);
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      speech.SecondReaderSpeak(prefix);
      speech.SecondReaderSpeakChar(ch);
    } else {
      speech.SecondReaderSpeak(prefix + ch);
    }
  } catch (...) {
    // A reading that fails says nothing; typing goes on.
  }
}

void MemoCaretSpeak(Speech& speech, const SharedWindowState& state, const QPlainTextEdit& field, int key) {
  MemoRead(speech, state, field.textCursor(), key);
}

void MemoCaretSpeak(Speech& speech, const SharedWindowState& state, const QTextEdit& field, int key) {
  MemoRead(speech, state, field.textCursor(), key);
}

std::string SelectedTextOf(const QWidget& field) {
  if (auto* edit = qobject_cast<const QLineEdit*>(&field)) {
    if (edit->echoMode() != QLineEdit::Normal) {
      // The selection's positions are applied to the displayed text, so a masked field yields what
      // is on the screen, such as its mask characters, and not the text it holds.
      return edit->hasSelectedText()
                 ? edit->displayText().mid(edit->selectionStart(), edit->selectionLength()).toStdString()
                 : std::string();
    }
    return edit->selectedText().toStdString();
  }
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(&field)) return SelectionOf(memo->textCursor());
  if (auto* rich = qobject_cast<const QTextEdit*>(&field)) return SelectionOf(rich->textCursor());
  return {};
}

}  // namespace tesma

#pragma once

// What the second reader says when a key is released in a text field: the selection as it grew or
// shrank, the character at the caret when moving, or the character just typed.

#include <string>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace tesma {

class Speech;
struct SharedWindowState;

// key is the Qt key code of the released key. Nothing is read unless the second path is active and
// no composition is open; an error inside is swallowed.
void EditCaretSpeak(Speech& speech, const SharedWindowState& state, const QLineEdit& field, int key);
void MemoCaretSpeak(Speech& speech, const SharedWindowState& state, const QPlainTextEdit& field, int key);
void MemoCaretSpeak(Speech& speech, const SharedWindowState& state, const QTextEdit& field, int key);

// The selected text of a one-line or multi-line field (line breaks as "\n"); empty for anything else.
std::string SelectedTextOf(const QWidget& field);

}  // namespace tesma

#pragma once

// Fields of numbers, times and dates take what an input method left in full width: a user whose
// input method stays in hiragana types ０９３０ and means 930.

#include <QString>

class QEvent;
class QWidget;

namespace tesma {

// text with the full-width digits, colon and slash in their ASCII forms; everything else as it was.
QString FoldedNumberText(const QString& text);

// A typed key or an input-method commit holding one of those characters is sent on to control in
// its ASCII form. Returns true when the event was replaced; the caller then drops the original.
bool FoldNumberEntry(QWidget* control, QEvent* event);

}  // namespace tesma

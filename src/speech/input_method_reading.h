#pragma once

// What the second reader says of an input method's work in a text field. Once a conversion has
// started, the input method draws the segment that holds the current candidate with a background of
// its own; that candidate is read whenever it changes. Plain composition before a conversion stays
// silent, as caret reading does while a composition is open. A commit reads the committed text.

#include <QString>

class QInputMethodEvent;

namespace tesma {

class Speech;

// The segment of the preedit drawn as the current candidate; empty while nothing is converted.
// start is where it begins in the preedit (-1 without one).
struct Candidate {
  QString text;
  int start = -1;
  bool operator==(const Candidate&) const = default;
};
Candidate CurrentCandidateOf(const QInputMethodEvent& event);

class InputMethodReading {
 public:
  // An input-method event a text field is about to take (accepted: the field will take its text).
  void Heard(Speech& speech, const QInputMethodEvent& event, bool accepted);
  // A key press reached a control, so the input method let it through.
  void KeySeen() { keyTaken_ = false; }
  // The key being released was taken by the input method (its press never reached the control):
  // what the key did was read here already.
  bool KeyTaken() const { return keyTaken_; }

 private:
  Candidate spoken_;
  bool keyTaken_ = false;
};

}  // namespace tesma

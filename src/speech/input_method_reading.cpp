/*
 * Finds the current candidate in an input-method event and passes it, or the committed text, to
 * the second reader. Heard speaks a commit first and the candidate after it, and remembers that
 * candidate so an unchanged one is not said twice.
 */
#include "speech/input_method_reading.h"

#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <algorithm>

#include "speech/speech.h"

namespace tesma {

Candidate CurrentCandidateOf(const QInputMethodEvent& event) {
  const QString& preedit = event.preeditString();
  for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
    if (attribute.type != QInputMethodEvent::TextFormat || attribute.length <= 0) continue;
    const QTextFormat format = attribute.value.value<QTextFormat>();
    if (!format.hasProperty(QTextFormat::BackgroundBrush)) continue;
    const int start = std::clamp(attribute.start, 0, static_cast<int>(preedit.size()));
    const QString text = preedit.mid(start, attribute.length);
    if (!text.isEmpty()) return {text, start};
  }
  return {};
}

void InputMethodReading::Heard(Speech& speech, const QInputMethodEvent& event, bool accepted) {
  keyTaken_ = true;
  if (!speech.SecondReaderActive()) return;
  const QString& commit = event.commitString();
  if (!commit.isEmpty()) {
    // Forgotten on a commit, so the same candidate in the next conversion is read anew.
    spoken_ = {};
    if (accepted) {
      speech.SecondReaderPause();
      // One character is read as a character, as a typed one is.
      if (commit.toUcs4().size() == 1) {
        speech.SecondReaderSpeakChar(commit.toStdString());
      } else {
        speech.SecondReaderSpeak(commit.toStdString());
      }
    }
  }
  const Candidate candidate = CurrentCandidateOf(event);
  if (candidate == spoken_) return;
  // Remembered even when the field refuses the text, and an empty candidate resets it.
  spoken_ = candidate;
  if (candidate.text.isEmpty() || !accepted) return;
  // With a commit the pause came earlier; another here would fall between the committed text and
  // the candidate.
  if (commit.isEmpty()) speech.SecondReaderPause();
  speech.SecondReaderSpeak(candidate.text.toStdString());
}

}  // namespace tesma

#pragma once

// A deferred announcement for the program's own message boxes, choosers and menus: requests made
// within 50 ms of the first one of a burst speak only the newest text, once, after a VoiceStop.

#include <QObject>
#include <QString>
#include <QTimer>

namespace tesma {

class Speech;

class DeferredAnnouncer : public QObject {
 public:
  static constexpr int kDelayMs = 50;

  explicit DeferredAnnouncer(Speech& speech, QObject* parent = nullptr);

  // Put in front of what the timer speaks next (a blank between), then dropped.
  void SetPrefix(const QString& prefix);
  // The timer is started by the first request of a burst and not restarted by later ones.
  void SpeakLater(const QString& text);

 private:
  void Fire();

  Speech& speech_;
  QTimer timer_;
  QString pending_;
  QString prefix_;
};

// Whether a modal window other than the one speaker belongs to (through its parents) has come up.
// A text still waiting for such a covered window is not said: the window on top opens with words of
// its own, which would cut it off after its first sounds.
bool CoveredByModalWindow(const QObject* speaker);

// A caption as it is spoken: without the accelerator marker ("&&" stands for "&"), tabs as blanks.
QString SpokenCaption(const QString& caption);

}  // namespace tesma

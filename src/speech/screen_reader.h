#pragma once

// Whether a screen reader runs beside the program (SharedWindowState::screenReaderAlongside): set by
// Haset.ini, or else followed from the desktop's accessibility bus, whose property
// org.a11y.Status.ScreenReaderEnabled a screen reader sets while it runs.

#include <QObject>

#include "speech/speech.h"
#include "speech/window_state.h"

namespace tesma {

class ScreenReaderWatch : public QObject {
  Q_OBJECT

 public:
  // state must outlive the watch. Without a session bus the program runs as without a screen reader.
  ScreenReaderWatch(SharedWindowState& state, SpeechSettings::ScreenReader setting, QObject* parent = nullptr);

  // The user's new choice, at once: On and Off decide alone, FollowDesktop asks the bus again.
  void Follow(SpeechSettings::ScreenReader setting);

 private Q_SLOTS:
  // The bus's PropertiesChanged(interface, changed, invalidated).
  void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  void Ask();

  SharedWindowState& state_;
  SpeechSettings::ScreenReader setting_ = SpeechSettings::ScreenReader::FollowDesktop;
  bool listening_ = false;
};

}  // namespace tesma

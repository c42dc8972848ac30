/*
 * Requests for an announcement are gathered in one pending text that a single-shot timer passes to
 * Speech, next to helpers that detect a covering modal window and make captions speakable.
 */
#include "speech/deferred_speech.h"

#include <QApplication>
#include <QWidget>

#include "speech/speech.h"

namespace tesma {

DeferredAnnouncer::DeferredAnnouncer(Speech& speech, QObject* parent) : QObject(parent), speech_(speech) {
  timer_.setSingleShot(true);
  timer_.setInterval(kDelayMs);
  connect(&timer_, &QTimer::timeout, this, &DeferredAnnouncer::Fire);
}

void DeferredAnnouncer::SetPrefix(const QString& prefix) { prefix_ = prefix; }

void DeferredAnnouncer::SpeakLater(const QString& text) {
  pending_ = text;
  if (!timer_.isActive()) timer_.start();
}

void DeferredAnnouncer::Fire() {
  QString text = pending_;
  if (!prefix_.isEmpty()) text = text.isEmpty() ? prefix_ : prefix_ + QLatin1Char(' ') + text;
  // Cleared before the modal test, so that a text held back cannot surface in a later burst.
  prefix_.clear();
  pending_.clear();
  if (CoveredByModalWindow(this)) return;
  speech_.VoiceStop();
  speech_.VoiceSpeak(text.toStdString());
}

bool CoveredByModalWindow(const QObject* speaker) {
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return false;
  // The nearest widget, starting with speaker itself, decides the window; without one the speaker
  // counts as uncovered.
  for (const QObject* o = speaker; o != nullptr; o = o->parent()) {
    if (o->isWidgetType()) return static_cast<const QWidget*>(o)->window() != modal;
  }
  return false;
}

QString SpokenCaption(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    QChar c = caption[i];
    if (c == QLatin1Char('&')) {
      // "A&&B(&C)" becomes "A&B(C)"; a single & at the end is dropped.
      if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) out += caption[++i];
      continue;
    }
    out += c == QLatin1Char('\t') ? QLatin1Char(' ') : c;
  }
  return out;
}

}  // namespace tesma

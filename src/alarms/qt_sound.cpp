/*
 * Plays a WAVE file without holding up the caller, or beeps when that is not possible. Each effect
 * is a child of QtSound, so Playing can count the children, and destroying the object also ends
 * sounds still running.
 */
#include "alarms/qt_sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <fstream>

namespace tesma {

namespace {

// QSoundEffect reads RIFF WAVE files only; anything else would end in its error state a moment later.
bool LooksLikeWave(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Bytes 0 to 3 must be "RIFF" and 8 to 11 "WAVE"; the size between them is ignored. A file under
  // 12 bytes fails the read.
  char head[12] = {};
  if (!in.read(head, sizeof head)) return false;
  return std::string_view(head, 4) == "RIFF" && std::string_view(head + 8, 4) == "WAVE";
}

}  // namespace

QtSound::QtSound(std::function<void()> beep, QObject* parent) : QObject(parent), beep_(std::move(beep)) {
  // Calling an empty std::function would throw.
  if (!beep_) beep_ = [] { QApplication::beep(); };
}

int QtSound::Playing() const { return static_cast<int>(findChildren<QSoundEffect*>().size()); }

void QtSound::Play(const std::filesystem::path& waveFile) {
  std::error_code ec;
  if (waveFile.empty() || !std::filesystem::is_regular_file(waveFile, ec) || !LooksLikeWave(waveFile) ||
      QMediaDevices::defaultAudioOutput().isNull()) {
    beep_();
    return;
  }
  auto* effect = new QSoundEffect(this);
  connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
    if (effect->status() == QSoundEffect::Ready) {
      effect->play();
    } else if (effect->status() == QSoundEffect::Error) {
      beep_();
      // Deletion is deferred because the effect is still emitting this signal.
      effect->deleteLater();
    }
  });
  connect(effect, &QSoundEffect::playingChanged, this, [effect] {
    if (!effect->isPlaying()) effect->deleteLater();
  });
  // Set last, so the handlers are connected before loading starts.
  effect->setSource(QUrl::fromLocalFile(QString::fromStdString(waveFile.string())));
}

}  // namespace tesma

#pragma once

// Sound on Qt Multimedia: each Play gets its own QSoundEffect, which loads and plays on Qt's side and
// deletes itself when done, so alarms of the same minute may sound over each other.

#include <QObject>
#include <functional>

#include "common/sound.h"

namespace tesma {

class QtSound final : public QObject, public Sound {
 public:
  // beep: the system's beep (QApplication::beep unless a test listens for it).
  explicit QtSound(std::function<void()> beep = {}, QObject* parent = nullptr);
  void Play(const std::filesystem::path& waveFile) override;
  // Effects still loading or playing.
  int Playing() const;

 private:
  std::function<void()> beep_;
};

}  // namespace tesma

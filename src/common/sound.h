#pragma once

#include <filesystem>

namespace tesma {

// Plays an alarm sound without waiting for it. A file that is missing (an empty path included) or
// cannot be played gives the system's beep instead; nothing is reported, the program goes on.
class Sound {
 public:
  virtual ~Sound() = default;
  virtual void Play(const std::filesystem::path& waveFile) = 0;
};

}  // namespace tesma

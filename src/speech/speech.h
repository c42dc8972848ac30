#pragma once

// The speech operations every window uses. The primary path speaks everything; the second path is
// optional and, when active, speaks the same announcements plus the immediate readings (caret
// character, list selection, focused button).

#include <filesystem>
#include <memory>
#include <string>

#include "common/speech_output.h"

namespace tesma {

class Speech {
 public:
  // second may be nullptr (no second reader configured).
  Speech(std::unique_ptr<SpeechOutput> primary, std::unique_ptr<SpeechOutput> second);
  ~Speech();

  // Once at start-up, before the first announcement.
  void VoiceInit();
  void VoiceSpeak(const std::string& text);
  void VoiceStop();
  void SecondReaderSpeak(const std::string& text);
  void SecondReaderSpeakChar(const std::string& text);
  void SecondReaderPause();
  void ListSpeak(const std::string& text);
  bool SecondReaderActive() const;

 private:
  std::unique_ptr<SpeechOutput> primary_;
  std::unique_ptr<SpeechOutput> second_;
  bool secondLoaded_ = false;
  bool secondStatus_ = false;
};

// The paths chosen by Haset.ini [音声設定] (出力 = speechd | log | なし, ログ, 副読み上げ).
std::unique_ptr<Speech> MakeSpeech(const std::filesystem::path& hasetIni);

}  // namespace tesma

#pragma once

// The speech operations every window uses. The primary path speaks everything; the second path is
// optional and, when active, speaks the same announcements plus the immediate readings (caret
// character, list selection, focused button).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/speech_output.h"

namespace tesma {

class Speech {
 public:
  // second may be nullptr (no second reader configured); a null primary stays silent.
  Speech(std::unique_ptr<SpeechOutput> primary, std::unique_ptr<SpeechOutput> second);
  ~Speech();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  // Once at start-up, before the first announcement: whether the second reader is there and running
  // is decided here for the whole run.
  void VoiceInit();
  // Both paths (the second only while active).
  void VoiceSpeak(const std::string& text);
  void VoiceStop();
  // The second path alone; nothing while it is not active.
  void SecondReaderSpeak(const std::string& text);
  void SecondReaderSpeakChar(const std::string& text);
  // A pause that fails switches the second path off for the rest of the run.
  void SecondReaderPause();
  void ListSpeak(const std::string& text);
  bool SecondReaderActive() const { return secondLoaded_ && secondStatus_; }

 private:
  std::unique_ptr<SpeechOutput> primary_;
  std::unique_ptr<SpeechOutput> second_;
  bool secondLoaded_ = false;
  bool secondStatus_ = false;
};

// Haset.ini [音声設定].
struct SpeechSettings {
  enum class Output { Speechd, Log, None };
  Output output = Output::Speechd;
  // With Output::Log; a relative name lies beside Haset.ini. Empty: nothing is written.
  std::filesystem::path logFile;
  bool secondReader = true;
  // Whether a screen reader runs beside the program and reads plain focus moves itself.
  enum class ScreenReader { FollowDesktop, On, Off };
  ScreenReader screenReader = ScreenReader::FollowDesktop;
};

// 出力: "speechd" (also any value not known), "log", "なし"; 副読み上げ: anything but "しない" is on;
// スクリーンリーダー併用: "する", "しない", anything else follows the desktop.
SpeechSettings ReadSpeechSettings(const std::filesystem::path& hasetIni);
// The paths the settings name; VoiceInit is still to be called.
// With speech-dispatcher, a server that cannot be reached (at the start or later) is reported once per
// outage with a line on stderr and beep(), which may be called from the speech thread; the program goes
// on without a voice and keeps trying.
std::unique_ptr<Speech> MakeSpeech(const SpeechSettings& settings, std::function<void()> beep = {});
std::unique_ptr<Speech> MakeSpeech(const std::filesystem::path& hasetIni, std::function<void()> beep = {});

}  // namespace tesma

/*
 * Speech fans announcements out to a primary output and an optional second one, and the rest of
 * the code builds it from the settings in the ini file. MakeSpeech picks the outputs, and
 * VoiceInit must then run once, because the second path stays silent until it has set both flags.
 * After that the calls for the second path go through SecondReaderActive, and a failed pause
 * clears the status flag they share.
 */
#include "speech/speech.h"

#include <cstdio>
#include <utility>

#include "common/ini.h"
#include "speech/log_output.h"
#include "speech/speechd_output.h"

namespace tesma {
namespace {

// 出力=なし: the program runs without a voice.
class NoneOutput final : public SpeechOutput {
 public:
  void Speak(const std::string&) override {}
  void SpeakChar(const std::string&) override {}
  bool Stop() override { return true; }
  bool Running() const override { return false; }
};

// Folds only A to Z, so "LOG" matches "log" whatever the locale, while bytes outside ASCII must be
// identical.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// A null primary is replaced by a silent output, so primary_ can be used without a check; second_
// may stay null.
Speech::Speech(std::unique_ptr<SpeechOutput> primary, std::unique_ptr<SpeechOutput> second)
    : primary_(primary ? std::move(primary) : std::make_unique<NoneOutput>()), second_(std::move(second)) {}

Speech::~Speech() = default;

void Speech::VoiceInit() {
  secondLoaded_ = second_ != nullptr;
  // Running() can block: the speech-dispatcher path waits up to two seconds there for its first
  // connection attempt.
  secondStatus_ = secondLoaded_ && second_->Running();
}

void Speech::VoiceSpeak(const std::string& text) {
  // The primary must come first: the speech-dispatcher engine remembers its text and drops the
  // same text arriving on the second path within 50 ms.
  primary_->Speak(text);
  if (SecondReaderActive()) second_->Speak(text);
}

void Speech::VoiceStop() {
  primary_->Stop();
  SecondReaderPause();
}

void Speech::SecondReaderSpeak(const std::string& text) {
  if (SecondReaderActive()) second_->Speak(text);
}

void Speech::SecondReaderSpeakChar(const std::string& text) {
  if (SecondReaderActive()) second_->SpeakChar(text);
}

void Speech::SecondReaderPause() {
  // Only VoiceInit sets the flag again, so a server that reconnects later does not bring the
  // second path back by itself.
  if (SecondReaderActive() && !second_->Stop()) secondStatus_ = false;
}

void Speech::ListSpeak(const std::string& text) {
  // If this pause fails, the path is already off and the text below is dropped.
  SecondReaderPause();
  SecondReaderSpeak(text);
}

SpeechSettings ReadSpeechSettings(const std::filesystem::path& hasetIni) {
  SpeechSettings settings;
  std::string output = ReadSetting(hasetIni, haset::kSpeechOutput);
  if (SameAscii(output, "log")) {
    settings.output = SpeechSettings::Output::Log;
  } else if (output == "なし") {
    settings.output = SpeechSettings::Output::None;
  }
  std::string log = ReadSetting(hasetIni, haset::kSpeechLog);
  if (!log.empty()) {
    std::filesystem::path file(log);
    // With /data/Haset.ini, "speech.log" becomes /data/speech.log.
    settings.logFile = file.is_absolute() ? file : hasetIni.parent_path() / file;
  }
  settings.secondReader = ReadSetting(hasetIni, haset::kSecondReader) != "しない";
  std::string screenReader = ReadSetting(hasetIni, haset::kScreenReader);
  if (screenReader == "する") {
    settings.screenReader = SpeechSettings::ScreenReader::On;
  } else if (screenReader == "しない") {
    settings.screenReader = SpeechSettings::ScreenReader::Off;
  }
  return settings;
}

std::unique_ptr<Speech> MakeSpeech(const SpeechSettings& settings, std::function<void()> beep) {
  switch (settings.output) {
    case SpeechSettings::Output::Speechd: {
      SpeechdEvents events;
      events.unavailable = [beep = std::move(beep)] {
        std::fputs("tesma2: 音声サーバー speech-dispatcher に接続できません。音声なしで続け、接続を試し続けます。\n",
                   stderr);
        // beep is empty by default, and calling an empty std::function throws.
        if (beep) beep();
      };
      events.connected = [] { std::fputs("tesma2: 音声サーバーに接続しました。\n", stderr); };
      SpeechdPaths paths = OpenSpeechd(settings.secondReader, SpeechdAutospawnWanted(), std::move(events));
      return std::make_unique<Speech>(std::move(paths.primary), std::move(paths.second));
    }
    case SpeechSettings::Output::Log: {
      // Without a file name the log choice ends in the silent Speech at the bottom, with no second
      // path.
      if (settings.logFile.empty()) break;
      auto sink = OpenSpeechLogFile(settings.logFile);
      return std::make_unique<Speech>(
          std::make_unique<LineOutput>(sink, SpeechPath::Primary),
          settings.secondReader ? std::make_unique<LineOutput>(sink, SpeechPath::Second) : nullptr);
    }
    case SpeechSettings::Output::None:
      break;
  }
  return std::make_unique<Speech>(std::make_unique<NoneOutput>(), nullptr);
}

std::unique_ptr<Speech> MakeSpeech(const std::filesystem::path& hasetIni, std::function<void()> beep) {
  return MakeSpeech(ReadSpeechSettings(hasetIni), std::move(beep));
}

}  // namespace tesma

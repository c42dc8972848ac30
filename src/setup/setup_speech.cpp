/*
 * Builds the Speech object the setup windows talk through: it opens the second reader's output
 * according to the settings, passes it on beside a null primary and runs VoiceInit before
 * returning.
 */
#include "setup/setup_speech.h"

#include "speech/log_output.h"
#include "speech/speechd_output.h"

namespace tesma::setup {

std::unique_ptr<Speech> MakeSetupSpeech(const SpeechSettings& settings) {
  std::unique_ptr<SpeechOutput> second;
  if (settings.secondReader) {
    switch (settings.output) {
      case SpeechSettings::Output::Speechd:
        second = OpenSpeechd(true, SpeechdAutospawnWanted()).second;
        break;
      case SpeechSettings::Output::Log:
        // Without a log file name second stays null, just as for Output::None.
        if (!settings.logFile.empty()) {
          second = std::make_unique<LineOutput>(OpenSpeechLogFile(settings.logFile), SpeechPath::Second);
        }
        break;
      case SpeechSettings::Output::None:
        break;
    }
  }
  // A null primary stays silent: everything the windows say reaches the second reader only.
  auto speech = std::make_unique<Speech>(nullptr, std::move(second));
  speech->VoiceInit();
  return speech;
}

}  // namespace tesma::setup

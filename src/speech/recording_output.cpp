/*
 * Builds a Speech whose two outputs share one recorder, keeping their lines in call order.
 */
#include "speech/recording_output.h"

namespace tesma {

RecordingSpeech MakeRecordingSpeech(bool secondActive) {
  RecordingSpeech made;
  made.recorder = std::make_shared<SpeechRecorder>();
  // Set before VoiceInit, so that start-up finds this state.
  made.recorder->SetSecondRunning(secondActive);
  made.speech = std::make_unique<Speech>(std::make_unique<LineOutput>(made.recorder, SpeechPath::Primary),
                                         std::make_unique<LineOutput>(made.recorder, SpeechPath::Second));
  made.speech->VoiceInit();
  return made;
}

}  // namespace tesma

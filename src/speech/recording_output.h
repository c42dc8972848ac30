#pragma once

// Speech for tests: both paths write the lines of the speech log into memory, so a test compares the
// calls a window made with a list such as {"STOP", "PAUSE", "PRIMARY\tテスト", "SECOND\tテスト"}.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "speech/log_output.h"
#include "speech/speech.h"

namespace tesma {

class SpeechRecorder final : public SpeechLineSink {
 public:
  void Append(const std::string& line) override { lines_.push_back(line); }
  bool ReaderRunning(SpeechPath path) const override { return path == SpeechPath::Primary || secondRunning_; }
  bool StopSucceeds(SpeechPath path) const override { return path == SpeechPath::Primary || !pauseFails_; }

  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines so far, leaving the record empty.
  std::vector<std::string> Take() { return std::exchange(lines_, {}); }
  void Clear() { lines_.clear(); }

  // The second reader as the start-up check finds it, and a reader whose pause fails.
  void SetSecondRunning(bool running) { secondRunning_ = running; }
  void SetPauseFails(bool fails) { pauseFails_ = fails; }

 private:
  std::vector<std::string> lines_;
  bool secondRunning_ = true;
  bool pauseFails_ = false;
};

struct RecordingSpeech {
  std::unique_ptr<Speech> speech;
  std::shared_ptr<SpeechRecorder> recorder;
};

// Both paths recording into one recorder, VoiceInit already run. secondActive false: the second reader
// is there but was not running at start-up, so nothing may ever reach it.
RecordingSpeech MakeRecordingSpeech(bool secondActive = true);

}  // namespace tesma

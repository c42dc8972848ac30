#pragma once

// The speech log: one UTF-8 line per call of either path, read by other tools, so its form is fixed:
//   PRIMARY<TAB>text   SECOND<TAB>text   CHAR<TAB>c   STOP (the primary path)   PAUSE (the second path)
// A line break inside a text is written as the two characters \n.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/speech_output.h"

namespace tesma {

std::string SpeakLine(SpeechPath path, std::string_view text);
std::string SpeakCharLine(std::string_view character);
std::string StopLine(SpeechPath path);

// Where the lines of both paths go, in call order.
class SpeechLineSink {
 public:
  virtual ~SpeechLineSink() = default;
  virtual void Append(const std::string& line) = 0;
  // What the reader behind a path answers when asked whether it runs and when it is stopped.
  virtual bool ReaderRunning(SpeechPath) const { return true; }
  virtual bool StopSucceeds(SpeechPath) const { return true; }
};

// A path that writes its calls as lines.
class LineOutput final : public SpeechOutput {
 public:
  LineOutput(std::shared_ptr<SpeechLineSink> sink, SpeechPath path);
  void Speak(const std::string& text) override;
  void SpeakChar(const std::string& character) override;
  bool Stop() override;
  bool Running() const override;

 private:
  std::shared_ptr<SpeechLineSink> sink_;
  SpeechPath path_;
};

// Appends each line to the file and flushes it at once, so a reader of the file sees every call as it
// happens. A file that cannot be opened leaves the paths silent (said once on stderr).
std::shared_ptr<SpeechLineSink> OpenSpeechLogFile(const std::filesystem::path& file);

}  // namespace tesma

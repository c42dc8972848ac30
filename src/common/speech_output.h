#pragma once

#include <string>

namespace tesma {

// One speech path (the primary reader or the second reader). Implementations never block the caller
// and never report errors: a path that cannot speak stays silent.
class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;
  // Speaks a phrase, replacing whatever this path is still speaking. The text is passed on as it is,
  // an empty one included.
  virtual void Speak(const std::string& text) = 0;
  // Speaks one character (the character under the caret).
  virtual void SpeakChar(const std::string& character) = 0;
  // Stops this path. Returns false when the stop could not be carried out (the reader is gone).
  virtual bool Stop() = 0;
  // Whether the path's reader could be reached when the path was opened, and still can as far as
  // is known.
  virtual bool Running() const = 0;
};

// The two paths, for backends that write one log of both.
enum class SpeechPath { Primary, Second };

}  // namespace tesma

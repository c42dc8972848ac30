#pragma once

// Both speech paths through speech-dispatcher: one connection each (client "tesma2", connections
// "primary" and "second"), every libspeechd call made on one speech thread that the paths share.
// Callers only post requests, so a missing, dead or stopped server never holds up the program: a path
// whose server is gone stays silent and reconnects on its own.

#include <functional>
#include <memory>

#include "common/speech_output.h"

namespace tesma {

struct SpeechdPaths {
  std::unique_ptr<SpeechOutput> primary;
  std::unique_ptr<SpeechOutput> second;  // nullptr when not asked for
};

// What the primary path reports about its server, from the speech thread (marshal to the UI thread
// before touching widgets): unavailable once when the server cannot be reached or goes away, connected
// once when it answers again after that (the path itself then says kSpeechReadyText).
struct SpeechdEvents {
  std::function<void()> unavailable;
  std::function<void()> connected;
};

// Whether libspeechd may start the user's own server when none runs: yes, unless SPEECHD_ADDRESS
// names a server to use (tests point it at a private one), which then must not be replaced by a server
// started with the system's configuration.
bool SpeechdAutospawnWanted();

// Opens the connections on the speech thread at once. The second path's Running() waits (bounded) for
// its first connection attempt, so VoiceInit sees whether it opened.
SpeechdPaths OpenSpeechd(bool withSecond);
SpeechdPaths OpenSpeechd(bool withSecond, bool autospawn, SpeechdEvents events = {});

}  // namespace tesma

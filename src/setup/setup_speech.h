#pragma once

// The setup program's voice: the second reader alone, from the [音声設定] keys of Halvex.ini (the
// same keys as the main program's Haset.ini). Without a running second reader it is silent and says
// nothing about it.

#include <filesystem>
#include <memory>

#include "speech/speech.h"

namespace tesma::setup {

// VoiceInit already run.
std::unique_ptr<Speech> MakeSetupSpeech(const SpeechSettings& settings);

}  // namespace tesma::setup

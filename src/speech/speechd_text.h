#pragma once

// Texts for speech-dispatcher's Japanese symbol table, which reads some of the characters our texts use
// aloud or drops them: an access key "(V)" is heard as "カッコ V カッコトジ" even with punctuation off, and
// "～" vanishes. Only what goes to the server is prepared; the log backend keeps the text as it is.

#include <string>
#include <string_view>

namespace tesma {

// An access key "(V)" or "(&V)" becomes the letter alone after a blank, other round brackets (half- or
// full-width) become blanks, and a wave dash (～, 〜, ~) becomes "から", as in 9時～10時.
std::string SpeechdText(std::string_view text);

// What the program says once the speech server answers again after it was gone.
inline constexpr char kSpeechReadyText[] = "音声の準備ができました";

}  // namespace tesma

#pragma once

// Kana for finding entries by their reading: hiragana and katakana folded into each other, and romaji
// (Hepburn and the spellings people type into an input method) turned into hiragana.

#include <optional>
#include <string>
#include <string_view>

namespace tesma {

// Hiragana letters (ぁ..ゖ, ゝ ゞ) become their katakana; everything else stays.
std::string KatakanaOf(std::string_view text);
// Katakana letters (ァ..ヶ, ヽ ヾ) become their hiragana; ヷ..ヺ and everything else stay.
std::string HiraganaOf(std::string_view text);

// The hiragana that romaji spells: letters of either case and width, ' after n, - (and its full-width
// forms) as ー, macrons and circumflexes as long vowels (ō おう). Nothing when a letter belongs to no
// kana ("pdf", "xyz") or the text holds no letter at all.
std::optional<std::string> RomajiToKana(std::string_view romaji);

// The condition to look for in readings, when a text condition is written in kana or romaji: its kana,
// its romaji runs as hiragana, and the pattern characters ( ) | ^ $ . * + ? { } , and digits as they
// are. Nothing when it holds any other character (kanji, a bracket expression, \), no kana at all, or
// a romaji run that spells no kana: such a condition is matched as text only.
std::optional<std::string> ReadingConditionOf(std::string_view condition);

}  // namespace tesma

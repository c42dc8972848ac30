// A condition the user typed, as any bytes: the romaji reader and the reading form of a condition never
// crash, give hiragana only for romaji, keep every pattern character where it stood, and never turn a
// condition the matcher takes into one it refuses.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/kana.h"
#include "common/sjis.h"
#include "extraction/fuzzy_matcher.h"

namespace {

bool IsHiraganaOrLong(char32_t c) { return (c >= 0x3041 && c <= 0x3096) || c == 0x30FC; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const auto kana = tesma::RomajiToKana(input)) {
    if (kana->empty()) std::abort();
    for (std::size_t i = 0; i < kana->size();)
      if (!IsHiraganaOrLong(tesma::NextCodePoint(*kana, i))) std::abort();
    if (tesma::HiraganaOf(tesma::KatakanaOf(*kana)) != *kana) std::abort();
  }

  if (const auto reading = tesma::ReadingConditionOf(input)) {
    // The pattern characters stay in their order: only letters became kana.
    std::string before, after;
    for (char c : input)
      if (std::string_view("()|$.*+?{},0123456789").find(c) != std::string_view::npos) before.push_back(c);
    for (char c : *reading)
      if (std::string_view("()|$.*+?{},0123456789").find(c) != std::string_view::npos) after.push_back(c);
    if (before != after) std::abort();
    if (tesma::FuzzyMatcher(input).Ok() && !tesma::FuzzyMatcher(*reading).Ok()) std::abort();
  }
  return 0;
}

#pragma once

// The fuzzy comparison of extraction texts. Characters that a Japanese user writes in several ways
// (widths, scripts, small kana, a separate voicing mark, kanji and circled digits, ...) form one group,
// and folding replaces every member of a group by the group's own character. Two texts compare fuzzily
// equal when their folded forms are equal.

#include <span>
#include <string>
#include <string_view>

namespace tesma {

struct FuzzyGroup {
  // The character every member folds to: always one character.
  std::string_view folded;
  // The other members, separated by one ASCII blank. A member may be several characters (か゛, ｳﾞｧ);
  // folding then takes the longest member that starts at each place.
  std::string_view members;
};

// Every group, one row each.
std::span<const FuzzyGroup> FuzzyGroups();

// The folded form of text. Characters of no group stay as they are (bytes unchanged).
std::string FoldFuzzy(std::string_view text);
// The same into out (replaced), so that a loop over many texts reuses one buffer.
void FoldFuzzyInto(std::string_view text, std::string& out);
// The folded form of one character (as UTF-8): the group's character, or the character itself.
// Members of several characters do not apply.
std::string_view FoldFuzzyChar(std::string_view character);

}  // namespace tesma

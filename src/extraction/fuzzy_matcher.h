#pragma once

// Regular expressions of extraction text conditions with the fuzzy comparison: the text and the
// literal characters of the pattern are folded (fuzzy_folding.h), the operators are not, and RE2 with
// POSIX (egrep) syntax looks for the pattern anywhere in the text.

#include <memory>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace tesma {

// The RE2 pattern that finds pattern's matches in folded text: every literal character folded and
// escaped, so that a folded character never becomes an operator (（ stays a literal bracket).
std::string FoldedPattern(std::string_view pattern);

class FuzzyMatcher {
 public:
  explicit FuzzyMatcher(std::string_view pattern);
  ~FuzzyMatcher();
  FuzzyMatcher(FuzzyMatcher&&) noexcept;
  FuzzyMatcher& operator=(FuzzyMatcher&&) noexcept;

  bool Ok() const { return error_.empty(); }
  // RE2's text for a pattern it refuses; empty when the pattern compiled.
  const std::string& Error() const { return error_; }

  // Whether the pattern is found anywhere in text (false for a refused pattern).
  bool Matches(std::string_view text);
  // The same for a text already folded.
  bool MatchesFolded(std::string_view foldedText) const;

 private:
  std::unique_ptr<re2::RE2> re_;
  std::string error_;
  std::string buffer_;
};

}  // namespace tesma

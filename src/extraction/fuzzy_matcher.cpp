#include "extraction/fuzzy_matcher.h"

#include <re2/re2.h>

#include <cctype>
#include <cstddef>

#include "common/sjis.h"
#include "extraction/fuzzy_folding.h"

namespace tesma {
namespace {

RE2::Options MatcherOptions() {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_posix_syntax(true);
  // ^ and $ are the start and end of the whole text, as in AWK, not of each line of a memo.
  options.set_one_line(true);
  // AWK's . is any character; a memo's line break included.
  options.set_dot_nl(true);
  options.set_never_capture(true);
  options.set_log_errors(false);
  return options;
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The length of a bounded repetition {n}, {n,} or {n,m} at pattern[i]; 0 when '{' starts none.
std::size_t RepetitionLength(std::string_view pattern, std::size_t i) {
  std::size_t j = i + 1;
  const std::size_t digitsStart = j;
  while (j < pattern.size() && IsAsciiDigit(pattern[j])) ++j;
  if (j == digitsStart) return 0;
  if (j < pattern.size() && pattern[j] == ',') {
    ++j;
    while (j < pattern.size() && IsAsciiDigit(pattern[j])) ++j;
  }
  return j < pattern.size() && pattern[j] == '}' ? j + 1 - i : 0;
}

bool IsQuantifierAt(std::string_view pattern, std::size_t i) {
  if (i >= pattern.size()) return false;
  const char c = pattern[i];
  return c == '*' || c == '+' || c == '?' || (c == '{' && RepetitionLength(pattern, i) > 0);
}

void AppendLiteral(std::string& out, std::string_view folded) {
  for (char c : folded) {
    if (std::string_view("\\.+*?()|[]{}^$").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
}

void AppendClassChar(std::string& out, std::string_view folded) {
  for (char c : folded) {
    if (c == '\\' || c == ']' || c == '[' || c == '^' || c == '-') out.push_back('\\');
    out.push_back(c);
  }
}

std::string_view CharAt(std::string_view text, std::size_t i) {
  std::size_t j = i;
  NextCodePoint(text, j);
  return text.substr(i, j - i);
}

// A bracket expression from pattern[i] == '['. Its characters fold one by one (a member of several
// characters cannot be one class item); a range folds only when both ends fold and stay in order, so
// [ア-ン] becomes [あ-ん] and [一-龠] keeps its ends. Returns the position after the closing ']', or
// npos when there is none.
std::size_t AppendBracket(std::string_view pattern, std::size_t i, std::string& out) {
  std::string items = "[";
  std::size_t j = i + 1;
  if (j < pattern.size() && pattern[j] == '^') {
    items.push_back('^');
    ++j;
  }
  bool first = true;
  while (j < pattern.size()) {
    if (pattern[j] == ']' && !first) {
      out += items;
      out.push_back(']');
      return j + 1;
    }
    first = false;
    if (pattern.substr(j).starts_with("[:")) {
      const std::size_t close = pattern.find(":]", j + 2);
      if (close != std::string_view::npos) {
        items.append(pattern.substr(j, close + 2 - j));
        j = close + 2;
        continue;
      }
    }
    if (pattern[j] == '\\' && j + 1 < pattern.size()) ++j;
    const std::string_view low = CharAt(pattern, j);
    j += low.size();
    if (j + 1 < pattern.size() && pattern[j] == '-' && pattern[j + 1] != ']') {
      std::size_t k = j + 1;
      if (pattern[k] == '\\' && k + 1 < pattern.size()) ++k;
      const std::string_view high = CharAt(pattern, k);
      j = k + high.size();
      const std::string_view foldedLow = FoldFuzzyChar(low), foldedHigh = FoldFuzzyChar(high);
      const bool bothFold = foldedLow != low && foldedHigh != high;
      std::size_t a = 0, b = 0;
      const bool inOrder = NextCodePoint(foldedLow, a) <= NextCodePoint(foldedHigh, b);
      AppendClassChar(items, bothFold && inOrder ? foldedLow : low);
      items.push_back('-');
      AppendClassChar(items, bothFold && inOrder ? foldedHigh : high);
      continue;
    }
    AppendClassChar(items, FoldFuzzyChar(low));
  }
  return std::string_view::npos;
}

}  // namespace

std::string FoldedPattern(std::string_view pattern) {
  std::string out;
  std::string run;  // literal characters not yet folded
  auto flush = [&](std::string_view literal) { AppendLiteral(out, FoldFuzzy(literal)); };
  auto flushRun = [&]() {
    flush(run);
    run.clear();
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 >= pattern.size()) {
        flushRun();
        out.push_back('\\');  // RE2 refuses a trailing backslash
        ++i;
        continue;
      }
      const unsigned char next = static_cast<unsigned char>(pattern[i + 1]);
      if (next < 0x80 && (std::isalnum(next) != 0)) {
        // \t, \n, \x41, \x{30A2} and the like are RE2's own; the others it refuses.
        flushRun();
        std::size_t length = 2;
        if (next == 'x' && i + 2 < pattern.size() && pattern[i + 2] == '{') {
          const std::size_t close = pattern.find('}', i + 3);
          if (close != std::string_view::npos) length = close + 1 - i;
        }
        out.append(pattern.substr(i, length));
        i += length;
        continue;
      }
      // Any other escaped character is a literal.
      const std::string_view escaped = CharAt(pattern, i + 1);
      i += 1 + escaped.size();
      if (IsQuantifierAt(pattern, i)) {
        flushRun();
        flush(escaped);
      } else {
        run.append(escaped);
      }
      continue;
    }
    if (c == '[') {
      flushRun();
      const std::size_t after = AppendBracket(pattern, i, out);
      if (after == std::string_view::npos) {
        out.append(pattern.substr(i));  // unclosed: RE2 reports it
        return out;
      }
      i = after;
      continue;
    }
    if (c == '{') {
      const std::size_t length = RepetitionLength(pattern, i);
      flushRun();
      if (length > 0) {
        out.append(pattern.substr(i, length));
        i += length;
      } else {
        out.append("\\{");
        ++i;
      }
      continue;
    }
    if (c == '.' || c == '*' || c == '+' || c == '?' || c == '(' || c == ')' || c == '|' || c == '^' || c == '$') {
      flushRun();
      out.push_back(c);
      ++i;
      continue;
    }
    const std::string_view character = CharAt(pattern, i);
    i += character.size();
    if (IsQuantifierAt(pattern, i)) {
      // The repetition takes this one character: it must not merge with the ones before (か゛* is か
      // and any number of ゛).
      flushRun();
      flush(character);
    } else {
      run.append(character);
    }
  }
  flushRun();
  return out;
}

FuzzyMatcher::FuzzyMatcher(std::string_view pattern) {
  const RE2::Options options = MatcherOptions();
  re_ = std::make_unique<RE2>(FoldedPattern(pattern), options);
  if (re_->ok()) return;
  // Report the fault in the user's own words when RE2 refuses the pattern as typed, too.
  RE2 typed(re2::StringPiece(pattern.data(), pattern.size()), options);
  error_ = typed.ok() ? re_->error() : typed.error();
  if (error_.empty()) error_ = "正規表現が正しくありません";
  re_.reset();
}

FuzzyMatcher::~FuzzyMatcher() = default;
FuzzyMatcher::FuzzyMatcher(FuzzyMatcher&&) noexcept = default;
FuzzyMatcher& FuzzyMatcher::operator=(FuzzyMatcher&&) noexcept = default;

bool FuzzyMatcher::Matches(std::string_view text) {
  if (!re_) return false;
  FoldFuzzyInto(text, buffer_);
  return RE2::PartialMatch(buffer_, *re_);
}

bool FuzzyMatcher::MatchesFolded(std::string_view foldedText) const {
  return re_ && RE2::PartialMatch(re2::StringPiece(foldedText.data(), foldedText.size()), *re_);
}

}  // namespace tesma

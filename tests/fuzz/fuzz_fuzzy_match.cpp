// An extraction text condition and a stored field of any bytes (the pattern up to the first line feed,
// the text after it): the matcher never crashes, folding gives what the groups say, and a text written as a
// pattern of literals always finds itself.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/sjis.h"
#include "extraction/fuzzy_folding.h"
#include "extraction/fuzzy_matcher.h"

namespace {

bool IsUtf8(std::string_view text) {
  std::string again;
  for (std::size_t i = 0; i < text.size();) tesma::AppendUtf8(again, tesma::NextCodePoint(text, i));
  return again == text;
}

// Folding as the groups define it, the slow way: at each place the longest member of any group.
std::string ReferenceFold(std::string_view text) {
  std::vector<std::pair<std::string_view, std::string_view>> members;  // member, folded
  for (const tesma::FuzzyGroup& group : tesma::FuzzyGroups()) {
    for (std::size_t start = 0; start < group.members.size();) {
      std::size_t end = group.members.find(' ', start);
      if (end == std::string_view::npos) end = group.members.size();
      members.emplace_back(group.members.substr(start, end - start), group.folded);
      start = end + 1;
    }
  }
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t best = 0;
    std::string_view folded;
    for (const auto& [member, to] : members)
      if (member.size() > best && text.substr(i).starts_with(member)) best = member.size(), folded = to;
    if (best) {
      out += folded;
      i += best;
    } else {
      const std::size_t from = i;
      tesma::NextCodePoint(text, i);
      out += text.substr(from, i - from);
    }
  }
  return out;
}

// Every character of text as a literal of the pattern syntax.
std::string Literally(std::string_view text) {
  std::string pattern;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80 && u > 0x20 && !std::isalnum(u)) pattern.push_back('\\');
    pattern.push_back(c);
  }
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  const std::string folded = tesma::FoldFuzzy(text);
  if (IsUtf8(text) && folded != ReferenceFold(text)) std::abort();

  tesma::FuzzyMatcher matcher(pattern);
  if (matcher.Matches(text) != matcher.MatchesFolded(folded)) std::abort();

  if (IsUtf8(text) && text.find('\0') == std::string_view::npos) {
    tesma::FuzzyMatcher itself(Literally(text));
    if (itself.Ok() && !itself.Matches(text)) std::abort();
  }
  return 0;
}

// The fuzzy folding and the matcher over it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "extraction/fuzzy_folding.h"
#include "extraction/fuzzy_matcher.h"

namespace tesma {
namespace {

// Checks the folding that makes different writings of a text equal, and the regular expression
// matcher built on it. The table tests take each group apart with MembersOf and fold every member;
// the folding tests then compare whole texts. The matcher folds pattern and text alike, so its
// tests cover what must survive in a pattern: operators, escapes, ranges and the wording of
// errors.
std::vector<std::string> MembersOf(const FuzzyGroup& group) {
  // The folded form is put in as a member too, so the test also proves that folding a folded
  // character changes nothing.
  std::vector<std::string> members{std::string(group.folded)};
  std::size_t start = 0;
  while (start < group.members.size()) {
    std::size_t end = group.members.find(' ', start);
    if (end == std::string_view::npos) end = group.members.size();
    members.emplace_back(group.members.substr(start, end - start));
    // Steps over the space. After the last member start is size + 1, which ends the loop; two
    // spaces in a row would give an empty member, which the test reports.
    start = end + 1;
  }
  return members;
}

TEST(FuzzyGroups, EveryMemberFoldsToItsGroupAndToNoOther) {
  std::map<std::string, std::string> groupOf;
  for (const FuzzyGroup& group : FuzzyGroups()) {
    EXPECT_EQ(CodePointCount(group.folded), 1u) << group.folded;
    for (const std::string& member : MembersOf(group)) {
      EXPECT_FALSE(member.empty()) << "empty member in " << group.folded;
      EXPECT_TRUE(CanCp932Hold(member)) << member;
      // emplace keeps the first owner, so a member listed twice is reported with both groups, even
      // when they are the same one.
      auto [it, fresh] = groupOf.emplace(member, std::string(group.folded));
      EXPECT_TRUE(fresh) << member << " is in " << it->second << " and " << group.folded;
      EXPECT_EQ(FoldFuzzy(member), group.folded) << member;
      // Folding writes in place: nothing may grow.
      EXPECT_GE(member.size(), group.folded.size()) << member;
    }
  }
  EXPECT_EQ(FuzzyGroups().size(), 145u);
}

// Texts that fold alike, one line per kind of group.
TEST(FuzzyFolding, WritingsOfOneTextFoldAlike) {
  const std::vector<std::vector<std::string>> alike = {
      {"がっこう", "ガッコウ", "ｶﾞｯｺｳ", "か゛つこう", "カ゛ッコウ", "ｶ゛ッこぅ"},
      {"ABC", "ａｂｃ", "ＡＢＣ", "abc", "AｂＣ"},
      {"が", "か゛", "ｶﾞ", "カ゛", "ガ", "かﾞ"},
      {"ぱん", "パン", "ﾊﾟﾝ", "は゜ん", "ハﾟン"},
      {"じぢ", "ぢじ", "ヂジ", "ﾁﾞｼﾞ"},
      {"ずづ", "づず", "ヅズ", "ﾂﾞｽﾞ"},
      {"ばびぶべぼ", "ヴァヴィヴヴェヴォ", "ｳﾞｧｳﾞｨｳﾞｳﾞｪｳﾞｫ", "う゛ぁう゛ぃう゛う゛ぇう゛ぉ"},
      {"わゐゑを", "うぁうぃうぇうぉ", "ウァウィウェウォ", "ｳｧｳｨｳｪｳｫ", "ワヰヱヲ"},
      {"あいうえおつやゆよ", "ぁぃぅぇぉっゃゅょ", "ｧｨｩｪｫｯｬｭｮ"},
      {"1 2 3 5", "１　２　３　５", "一 二 三 五", "① ② ③ ⑤", "Ⅰ Ⅱ Ⅲ Ⅴ", "壱 弐 参 伍"},
      {"0469", "０４６９", "零四六九", "０ⅳⅵⅸ"},
      {"[x]", "［x］", "〔x〕"},
      {"\\~", "￥￣", "＼~"},
      {",.", "、。", "､｡", "，．"},
      {"「」", "『』", "｢｣"},
      {"・-", "･ー", "・～", "・ｰ", "・－"},
      {"(a+b)", "（ａ＋ｂ）"},
      {"゛゜", "ﾞﾟ"},
  };
  // The first text of each line is the reference, and it is folded as well: がっこう itself becomes
  // がつこう.
  for (const auto& line : alike)
    for (const std::string& text : line) EXPECT_EQ(FoldFuzzy(text), FoldFuzzy(line.front())) << text;
}

TEST(FuzzyFolding, DifferentTextsStayApart) {
  // うあ with a full-size あ is two syllables and stays apart from わ, whereas うぁ with the small one
  // folds to it. ん takes no voicing mark, so ﾝﾞ keeps the mark as a second character.
  const std::vector<std::pair<std::string, std::string>> apart = {
      {"か", "が"}, {"は", "ば"}, {"ば", "ぱ"}, {"あ", "い"}, {"うあ", "わ"}, {"1", "2"},
      {"(", "["},   {"「", "\""}, {"~", "-"},   {"し", "ち"}, {"a", "b"},     {"ん", "ﾝﾞ"},
  };
  for (const auto& [a, b] : apart) EXPECT_NE(FoldFuzzy(a), FoldFuzzy(b)) << a << " / " << b;
}

TEST(FuzzyFolding, FoldsWholeStringsAndKeepsOtherCharacters) {
  EXPECT_EQ(FoldFuzzy("ＡＢＣ１２３　ｶﾞｯｺｳ（ﾃｽﾄ）"), "abc123 がつこう(てすと)");
  EXPECT_EQ(FoldFuzzy("会議😀\r\n漢字"), "会議😀\r\n漢字");
  EXPECT_EQ(FoldFuzzy(""), "");
  // A voicing mark after a kana that takes none stays a mark of its own.
  EXPECT_EQ(FoldFuzzy("あﾞ"), "あ゛");
  // Bytes that are no UTF-8 pass through unchanged.
  EXPECT_EQ(FoldFuzzy("a\xff\xe3\x81"), "a\xff\xe3\x81");
}

TEST(FuzzyMatcher, FindsThePatternAnywhereWithFuzzyCharacters) {
  struct Case {
    const char* pattern;
    const char* text;
    bool found;
  };
  // Folding equates characters, not spellings: 打合せ does not find 打ち合わせ unless the pattern makes
  // the extra kana optional. Digits are folded before matching, so [[:digit:]] accepts ① and ②.
  const Case cases[] = {
      {"がっこう", "明日はガッコウの行事", true},
      {"ABC", "ａｂｃ", true},
      {"が", "ｶﾞｽ点検", true},
      {"ｶﾞ", "か゛す", true},
      {"ガス", "かす", false},
      {"会議|打合せ", "定例の打ち合わせ", false},
      {"会議|打ち?合わ?せ", "定例の打合せ", true},
      {"^定例", "定例会議", true},
      {"^会議", "定例会議", false},
      {"回$", "第3回", true},
      {"第[0-9]+回", "第１２回", true},
      {"第[[:digit:]]{2}回", "第①②回", true},
      {"[ア-ン]+です", "これはてすとです", true},
      {"[がぎ]", "ｷﾞﾝｺｳ", true},
      {"[^あ]い", "あい", false},
      // A full-width operator character is a literal: （株） is brackets, ＊ and ｛２｝ are text.
      {"（株）", "(株)山田商事", true},
      {"（株）", "株", false},
      {"ａ＊", "aaa", false},
      {"ａ＊", "A*", true},
      {"ｘ｛２｝", "xx", false},
      {"ｘ｛２｝", "x{2}", true},
      {"x{2}", "ｘｘ", true},
      {"\\.", "。", true},
      {"\\.", "a", false},
      {"[．]", "a", false},
      // An escape of RE2's own stays as typed: \x{3042} is あ, which ア folds to.
      {"\\x{3042}", "ア", true},
      {"[［］]", "〔", true},
      // ^ and $ are the whole text; . takes a line break.
      {"^次", "打合せ。\r\n次の行", false},
      {"前回..二行目", "前回\r\n二行目", true},
      // The repetition takes the mark alone: か then any number of ゛.
      {"か゛*い", "かい", true},
  };
  for (const Case& c : cases) {
    FuzzyMatcher matcher(c.pattern);
    // Stops at a refused pattern, since Matches would return false for it and a case expecting
    // false would pass for the wrong reason.
    ASSERT_TRUE(matcher.Ok()) << c.pattern << ": " << matcher.Error();
    EXPECT_EQ(matcher.Matches(c.text), c.found) << c.pattern << " in " << c.text;
  }
}

TEST(FuzzyMatcher, RefusedPatternsGiveRe2sTextInTheUsersWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"会議(", "missing ): 会議("}, {"[abc", "missing ]: [abc"}, {"*会議", "no argument for repetition operator: *"},
      {"ＡＢ(", "missing ): ＡＢ("}, {"x\\", "trailing \\"},      {"a{2,1}", "invalid repetition size: {2,1}"},
  };
  for (const auto& [pattern, error] : cases) {
    FuzzyMatcher matcher(pattern);
    EXPECT_FALSE(matcher.Ok()) << pattern;
    // The message quotes the pattern as typed: ＡＢ( stays full-width, although the folded pattern
    // holds ab.
    EXPECT_EQ(matcher.Error(), error);
    // A refused pattern matches nothing, not even its own text, so a caller has to ask Ok to tell
    // this from a plain miss.
    EXPECT_FALSE(matcher.Matches(pattern));
  }
}

TEST(FuzzyMatcher, FoldedPatternEscapesWhatFoldsIntoAnOperator) {
  // （ folds to (, which would open a group, so it gets a backslash, while a typed * stays an
  // operator. An escape already typed before （ is not doubled. Range ends are folded in [ｱ-ﾝＡ],
  // but [一-龠] keeps 一, which alone folds to 1: a range from 1 to 龠 would take in far more
  // characters.
  const std::pair<const char*, const char*> cases[] = {
      {"（Ａ）*", "\\(a\\)*"}, {"ｶﾞｯｺｳ|ABC", "がつこう|abc"},
      {"[ｱ-ﾝＡ]", "[あ-んa]"}, {"[一-龠]", "[一-龠]"},
      {"｛", "\\{"},           {"\\（", "\\("},
      {"a{1,3}", "a{1,3}"},    {"\\x{30A2}\\t", "\\x{30A2}\\t"},
  };
  for (const auto& [pattern, folded] : cases) EXPECT_EQ(FoldedPattern(pattern), folded) << pattern;
}

}  // namespace
}  // namespace tesma

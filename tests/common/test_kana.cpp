/*
 * Checks romaji turned into kana, the folding between hiragana and katakana, the reading condition
 * derived from a typed condition, and MeCab's readings of kanji. Two tables drive the romaji and
 * condition tests, and a null expected value there means that no result may come back. The tests
 * that need a working MeCab skip themselves when loading returns null.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/kana.h"
#include "common/mecab_reading.h"

namespace tesma {
namespace {

struct RomajiCase {
  const char* romaji;
  const char* kana;  // nullptr: spells no kana
};

// An n closes a syllable before a consonant, at the end or when doubled: onna splits as o-n-na and
// onnna as o-nn-na, so both give おんな. An apostrophe splits too, as ken'i gives けんい but kenni けんに.
// A macron writes the vowel out (kōhī, こうひい), while a hyphen after kana gives ー.
const RomajiCase kRomajiCases[] = {
    {"uchiawase", "うちあわせ"},
    {"utiawase", "うちあわせ"},
    {"UCHIAWASE", "うちあわせ"},
    {"ｕｃｈｉａｗａｓｅ", "うちあわせ"},
    {"kaigi", "かいぎ"},
    {"shinbun", "しんぶん"},
    {"sinbun", "しんぶん"},
    {"shimbun", "しんぶん"},
    {"tsukue", "つくえ"},
    {"tukue", "つくえ"},
    {"konnichiha", "こんにちは"},
    {"onna", "おんな"},
    {"onnna", "おんな"},
    {"kannnai", "かんない"},
    {"hon", "ほん"},
    {"honn", "ほん"},
    {"ken'i", "けんい"},
    {"kenni", "けんに"},
    {"kippu", "きっぷ"},
    {"zasshi", "ざっし"},
    {"matcha", "まっちゃ"},
    {"kyouto", "きょうと"},
    {"tōkyō", "とうきょう"},
    {"ōsaka", "おうさか"},
    {"kōhī", "こうひい"},
    {"ko-hi-", "こーひー"},
    {"jinja", "じんじゃ"},
    {"zyunbi", "じゅんび"},
    {"fuji", "ふじ"},
    {"huzi", "ふじ"},
    {"ltu", "っ"},
    {"pdf", nullptr},
    {"xyz", nullptr},
    {"http", nullptr},
    {"kaigi2", nullptr},
    {"", nullptr},
    {"-", nullptr},
    {"^a", nullptr},
};

TEST(RomajiToKana, SpellsHepburnAndInputSpellings) {
  for (const RomajiCase& c : kRomajiCases) {
    const std::optional<std::string> kana = RomajiToKana(c.romaji);
    if (c.kana) {
      ASSERT_TRUE(kana.has_value()) << c.romaji;
      EXPECT_EQ(*kana, c.kana) << c.romaji;
    } else {
      EXPECT_FALSE(kana.has_value()) << c.romaji << " gave " << kana.value_or("");
    }
  }
}

TEST(KanaFolding, HiraganaAndKatakanaTurnIntoEachOther) {
  EXPECT_EQ(KatakanaOf("うちあわせ、ゔぁ・ゝ ABC 会議"), "ウチアワセ、ヴァ・ヽ ABC 会議");
  EXPECT_EQ(HiraganaOf("ウチアワセー、ヴァヵヶ ｶ 会議"), "うちあわせー、ゔぁゕゖ ｶ 会議");
  EXPECT_EQ(HiraganaOf(KatakanaOf("ぁゖ")), "ぁゖ");
}

struct ConditionCase {
  const char* condition;
  const char* reading;  // nullptr: matched as text only
};

// Kana stay in the script they were typed in and only romaji changes, to hiragana; digits, ^, |
// and brackets keep their places. One part without a kana spelling drops the whole reading, as 議
// does in kai議. Digits need kana beside them: 3kai gives 3かい, 123 nothing.
const ConditionCase kConditionCases[] = {
    {"うちあわせ", "うちあわせ"},
    {"ウチアワセ", "ウチアワセ"},
    {"uchiawase", "うちあわせ"},
    {"^kaigi", "^かいぎ"},
    {"kaigi|uchiawase", "かいぎ|うちあわせ"},
    {"3kai", "3かい"},
    {"かいgi", "かいぎ"},
    {"(ta|da)naka", "(た|だ)なか"},
    {"ﾃｽﾄ", "ﾃｽﾄ"},
    {"会議", nullptr},
    {"kai議", nullptr},
    {"pdf", nullptr},
    {"[a-z]+", nullptr},
    {"\\.txt", nullptr},
    {"123", nullptr},
    {"kaigi shitsu", nullptr},
    {"", nullptr},
};

TEST(ReadingCondition, KanaAndRomajiOnly) {
  for (const ConditionCase& c : kConditionCases) {
    const std::optional<std::string> reading = ReadingConditionOf(c.condition);
    if (c.reading) {
      ASSERT_TRUE(reading.has_value()) << c.condition;
      EXPECT_EQ(*reading, c.reading) << c.condition;
    } else {
      EXPECT_FALSE(reading.has_value()) << c.condition << " gave " << reading.value_or("");
    }
  }
}

TEST(MecabReading, AbsentLibraryIsReportedNotFatal) {
  std::string problem;
  EXPECT_EQ(LoadMecabReading("libmecab-not-here.so.2", &problem), nullptr);
  EXPECT_FALSE(problem.empty());
}

TEST(MecabReading, ALibraryWithoutItsDictionaryIsAbsentToo) {
  if (!LoadMecabReading()) GTEST_SKIP() << "MeCab is not installed";
  const char* before = std::getenv("MECABRC");
  // Copied at once, because the setenv below may invalidate the pointer that getenv gave.
  const std::string saved = before ? before : "";
  setenv("MECABRC", "/nonexistent/mecabrc", 1);
  std::string problem;
  EXPECT_EQ(LoadMecabReading(kMecabLibrary, &problem), nullptr);
  EXPECT_FALSE(problem.empty());
  // Reached even when a check above fails, as EXPECT does not leave the test; later tests need the
  // former setting.
  if (before)
    setenv("MECABRC", saved.c_str(), 1);
  else
    unsetenv("MECABRC");
}

TEST(MecabReading, ReadsKanjiAsKatakana) {
  std::unique_ptr<ReadingSource> mecab = LoadMecabReading();
  if (!mecab) GTEST_SKIP() << "MeCab is not installed";
  EXPECT_EQ(mecab->ReadingOf("打ち合わせ"), "ウチアワセ");
  EXPECT_EQ(mecab->ReadingOf("会議室"), "カイギシツ");
  EXPECT_EQ(mecab->ReadingOf(""), "");
  // A memo's line break does not end its reading; it stays where it was, as in the text.
  EXPECT_EQ(mecab->ReadingOf("会議\n打ち合わせ"), "カイギ\nウチアワセ");
  EXPECT_EQ(mecab->ReadingOf("PDF資料"), "PDFシリョウ");
}

}  // namespace
}  // namespace tesma

/*
 * Checks how lines of help text become chapters and sections, and what is shown and spoken for a
 * cell of the help grid. The first three tests pass lines straight to ReadHelpLines and hand the
 * book to the cell and reading functions, so they need neither a file nor a window. The last goes
 * through LoadHelpFile to cover the decoding. A grid row stands for a section: column 0 gives the
 * chapter it belongs to, column 1 the section itself.
 */
#include <gtest/gtest.h>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "help/help_file.h"
#include "test_support.h"

namespace tesma {
namespace {

// A plain copy with a defaulted ==, so that EXPECT_EQ can compare whole lists, order included.
struct Chapter {
  std::string title, text;
  bool operator==(const Chapter&) const = default;
};
struct Section {
  // Zero-based position in the chapter list: in the third case below, ◆A follows the second ■ and
  // so carries 1.
  int chapter;
  std::string title, text;
  bool operator==(const Section&) const = default;
};

std::vector<Chapter> ChaptersOf(const HelpBook& b) {
  std::vector<Chapter> out;
  for (const auto& c : b.chapters) out.push_back({c.title, c.text});
  return out;
}
std::vector<Section> SectionsOf(const HelpBook& b) {
  std::vector<Section> out;
  for (const auto& s : b.sections) out.push_back({s.chapter, s.title, s.text});
  return out;
}

TEST(HelpFileTest, ReadingRules) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Chapter> chapters;
    std::vector<Section> sections;
  } cases[] = {
      {"chapters only",
       {"テスマ2 ヘルプ", "■はじめに", "一行目", "■終わりに", "最後"},
       {{"はじめに", "一行目"}, {"終わりに", "最後"}},
       {}},
      {"the first line is skipped even when it is a chapter", {"■表紙", "■本文", "x"}, {{"本文", "x"}}, {}},
      {"chapter text until the first section, then section text",
       {"", "■基本", "章の説明", "◆起動", "起動の説明", "続き", "◆終了", "終了の説明", "■次", "◆A", "a"},
       {{"基本", "章の説明"}, {"次", ""}},
       {{0, "起動", "起動の説明\n続き"}, {0, "終了", "終了の説明"}, {1, "A", "a"}}},
      {"● lines never appear",
       {"", "●作者メモ", "■章", "●隠し", "見える", "◆節", "●隠し2", "本文", "●"},
       {{"章", "見える"}},
       {{0, "節", "本文"}}},
      {"■ titles trimmed, ◆ titles kept as they stand",
       {"", "■　 操作の基本  ", "◆ 起動 ", "◆　全角　", "■"},
       {{"操作の基本", ""}, {"", ""}},
       {{0, " 起動 ", ""}, {0, "　全角　", ""}}},
      {"empty lines dropped, so paragraphs join without blank lines",
       {"", "■章", "段落1", "", "", "段落2", "◆節", "", "a", "", "b", " "},
       {{"章", "段落1\n段落2"}},
       {{0, "節", "a\nb\n "}}},
      {"text and sections before the first chapter are dropped",
       {"", "前書き", "◆迷子", "迷子の本文", "■一", "本文"},
       {{"一", "本文"}},
       {}},
      {"a mark inside a line is text", {"", "■章", "本文の■と◆と●"}, {{"章", "本文の■と◆と●"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HelpBook book = ReadHelpLines(c.lines);
    EXPECT_EQ(ChaptersOf(book), c.chapters);
    EXPECT_EQ(SectionsOf(book), c.sections);
  }
}

// Gives three grid rows: 0 起動 and 1 終了 under 基本, 2 追加 under 記録. The empty first string is needed
// because the reader skips the first line whatever it holds.
HelpBook Sample() {
  return ReadHelpLines({"", "■基本", "基本の説明", "◆起動", "起動の説明", "◆終了", "終了の説明", "■記録", "記録の説明",
                        "◆追加", "追加の説明"});
}

TEST(HelpFileTest, GridCellsShowChapterOrSectionText) {
  HelpBook b = Sample();
  EXPECT_EQ(HelpCellTitle(b, 2, 0), "記録");
  EXPECT_EQ(HelpCellTitle(b, 2, 1), "追加");
  // Row 1 is 終了, whose chapter is 基本, so column 0 gives the chapter's text and not that of the
  // row's section.
  EXPECT_EQ(HelpCellText(b, 1, 0), "基本の説明");
  EXPECT_EQ(HelpCellText(b, 1, 1), "終了の説明");
  // Rows run from 0 to 2; a row past the end gives empty text instead of failing.
  EXPECT_EQ(HelpCellText(b, 3, 0), "");
  // No sections: no rows, and the memo shows the first chapter.
  HelpBook chaptersOnly = ReadHelpLines({"", "■一", "一の本文", "■二", "二の本文"});
  EXPECT_TRUE(chaptersOnly.sections.empty());
  EXPECT_EQ(HelpCellText(chaptersOnly, 0, 0), "一の本文");
  EXPECT_EQ(HelpOpeningReading(chaptersOnly), "ヘルプ 大目次　一");
  EXPECT_EQ(HelpOpeningReading(HelpBook{}), "ヘルプ 大目次　");
}

// The row-move readings take the old row, the new row and the column. In column 1 the chapter is
// spoken only when it changes: 0 to 1 stays in 基本 and says 終了, while 1 to 2 enters 記録 and says
// both titles.
TEST(HelpFileTest, Readings) {
  HelpBook b = Sample();
  struct Case {
    const char* name;
    std::string spoken;
    const char* expected;
  } cases[] = {
      {"opening", HelpOpeningReading(b), "ヘルプ 大目次　基本"},
      {"row, column 0", HelpRowMoveReading(b, 0, 1, 0), "大目次　基本"},
      {"row, same chapter", HelpRowMoveReading(b, 0, 1, 1), "終了"},
      {"row, other chapter", HelpRowMoveReading(b, 1, 2, 1), "大目次　記録 追加"},
      {"top edge", HelpEdgeReading(b, "ｳｴﾊｼ ", 0, 0), "ｳｴﾊｼ 大目次　基本"},
      {"bottom edge", HelpEdgeReading(b, "ｼﾀﾊｼ ", 2, 1), "ｼﾀﾊｼ 小目次　追加"},
      {"right", HelpColumnMoveReading(b, "", 1, 1), "小目次 終了"},
      {"right edge", HelpColumnMoveReading(b, "ﾐｷﾞﾊｼ ", 1, 1), "ﾐｷﾞﾊｼ 小目次 終了"},
      {"left edge", HelpColumnMoveReading(b, "ﾋﾀﾞﾘﾊｼ ", 2, 0), "ﾋﾀﾞﾘﾊｼ 大目次 記録"},
      {"back in column 1", HelpGridEnterReading(b, 2, 1), "小目次　追加"},
      {"back in column 0: the chapter's text", HelpGridEnterReading(b, 2, 0), "大目次　記録の説明"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.spoken, c.expected) << c.name;
}

TEST(HelpFileTest, TheFileIsShiftJis) {
  test::TempFolder dir;
  auto file = dir / "tsm2help.txt";
  // ① exists in CP932 but not in the basic JIS character set, so a stricter Shift-JIS decoder
  // would fail here.
  test::WriteBytes(file, Cp932Encode("表紙\r\n■章\r\n①本文～\r\n"));
  HelpBook b = LoadHelpFile(file);
  ASSERT_EQ(b.chapters.size(), 1u);
  EXPECT_EQ(b.chapters[0].text, "①本文～");
  // 0x82 opens a two-byte character, and the CR after it cannot be the second byte, so decoding
  // throws.
  test::WriteBytes(file, "x\r\n\x82\r\n");
  EXPECT_THROW(LoadHelpFile(file), TesmaError);
}

}  // namespace
}  // namespace tesma

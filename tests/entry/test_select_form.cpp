// The choice window in each of its modes, driven by keys with recorded speech and scripted boxes.

#include <gtest/gtest.h>

#include <QListWidget>
#include <functional>

#include "app_window_test.h"
#include "common/geometry.h"
#include "common/ini.h"
#include "common/text_file.h"
#include "entry/select_form.h"

namespace tesma {
namespace {

std::vector<std::string> Items(const QListWidget& list) {
  std::vector<std::string> items;
  for (int row = 0; row < list.count(); ++row) items.push_back(list.item(row)->text().toStdString());
  return items;
}

// Each test puts its input into app_ through Open and reads the outcome from app_ afterwards,
// because the window is gone once Open returns. ReturnText carries both the given text and the
// result, so a test that expects an empty result may have started from a filled one.
class SelectFormTest : public test::AppWindowTest {
 protected:
  // Opens the choice window in mode with ReturnText given and runs script while it is on the screen.
  void Open(const std::string& mode, const std::string& given, const std::function<void(TSELECTF&)>& script) {
    // Mode and given text are set before the window is constructed, so that they are in place
    // whenever the window reads them from app_.
    app_.OpenMode() = mode;
    app_.ReturnText() = given;
    TSELECTF window(app_);
    RunModal(window, script);
  }
  std::filesystem::path WordFile() const { return program_ / "tango.txt"; }
  static const char* const kFields;
};

// Five names, so positions in the sort test run from 1 to 5.
const char* const SelectFormTest::kFields = "日付,開始時間,件名,場所,メモ";

TEST_F(SelectFormTest, TheWordListOffersEveryLineAsWrittenAndReturnsTheChosenOne) {
  // The lines include a blank, outer and inner spaces, a duplicate and half-width katakana, so
  // trimming, skipping, merging or widening would each change the list.
  WriteTextLines(WordFile(), {"会議", "", " 空白 入り ", "会議", "ｶﾀｶﾅ"});
  Open("単語リスト", "", [&](TSELECTF& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("単語リスト - テスマ2"));
    EXPECT_EQ(Items(*window.ListBox1()), (Lines{"会議", "", " 空白 入り ", "会議", "ｶﾀｶﾅ"}));
    EXPECT_EQ(window.ListBox1()->currentRow(), 0);
    EXPECT_TRUE(SaysPrimary({"単語リスト - テスマ2の 選択 会議"}));
    // From row 0 the first press reaches the blank line, spoken as an empty text, and the second
    // reaches row 2, whose spaces are spoken and returned unchanged.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    // Each move is read on the key's release through the second path.
    EXPECT_TRUE(Says({"PAUSE", "SECOND\t", "PAUSE", "SECOND\t 空白 入り "}));
    Key(Qt::Key_Return);
  });
  EXPECT_EQ(app_.ReturnText(), " 空白 入り ");
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());
}

TEST_F(SelectFormTest, AWordFileOfOneBlankLineOffersOneEmptyItem) {
  // One line break ends one empty line, which makes one item; a file of zero bytes makes none, as
  // the next test shows.
  test::WriteBytes(WordFile(), "\r\n");
  Open("単語リスト", "", [&](TSELECTF& window) {
    EXPECT_EQ(Items(*window.ListBox1()), Lines{""});
    Key(Qt::Key_Return);
    // The result is empty after Escape as well, so the closed window is what shows that Enter
    // accepted the empty item.
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(app_.ReturnText(), "");
}

TEST_F(SelectFormTest, AMissingOrEmptyWordFileIsSaidAndNothingCanBeChosen) {
  struct Case {
    bool exists;
    const char* message;
  } cases[] = {{false, "単語ファイルがありません"}, {true, "単語データがありません"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Both cases share one program folder, so the file is removed first and the second case
    // creates it again with no bytes.
    std::filesystem::remove(WordFile());
    if (c.exists) test::WriteBytes(WordFile(), "");
    dialogs_.ExpectMessage(c.message);
    Open("単語リスト", "", [&](TSELECTF& window) {
      EXPECT_EQ(window.ListBox1()->count(), 0);
      Key(Qt::Key_Return);
      EXPECT_TRUE(window.isVisible()) << "Enter on an empty list does nothing";
      // Enter left the window open, so the script has to close it itself.
      Key(Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs_.ShownPrompts().back().title, "確認");
    EXPECT_EQ(app_.ReturnText(), "");
  }
}

TEST_F(SelectFormTest, AWordFileWithBytesThatAreNoShiftJisIsReported) {
  test::WriteBytes(WordFile(), "\x82\xa0\r\n\x82\r\n");  // "あ", then half a character
  // The wording is left open here; only the file's name is looked for in the text further down.
  dialogs_.ExpectMessage();
  Open("単語リスト", "", [&](TSELECTF& window) {
    // The first line is readable, yet it is not offered either: one bad line empties the whole
    // list.
    EXPECT_EQ(window.ListBox1()->count(), 0);
    Key(Qt::Key_Escape);
  });
  EXPECT_NE(dialogs_.ShownPrompts().back().text.find("tango.txt"), std::string::npos);
}

TEST_F(SelectFormTest, DefinitionSortMarksTheItemsAgainstTheCurrentPositionAndAsksBeforeMoving) {
  // The position counts from 1, so 3 selects row 2, 件名. Rows before it are marked の上 and rows
  // after it の下.
  app_.session.inputData.idNo = 3;
  // The answers are used in this order: No to the move above 日付, then Yes to the move below メモ.
  dialogs_.ExpectYesNo(false, "件名 現在の位置を日付 の上に移動しますか")
      .ExpectYesNo(true, "件名 現在の位置を メモ の下に移動しますか");
  Open("定義ソート", kFields, [&](TSELECTF& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("移動先"));
    EXPECT_EQ(Items(*window.ListBox1()),
              (Lines{"日付 の上", "開始時間 の上", "件名 現在の位置", "場所 の下", "メモ の下"}));
    EXPECT_EQ(window.ListBox1()->currentRow(), 2);
    EXPECT_TRUE(SaysPrimary({"並び替えの選択 件名 現在の位置"}));
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_Return);
    EXPECT_TRUE(window.isVisible()) << "No keeps the window open";
    EXPECT_EQ(app_.session.inputData.idNo, 3);
    // The refused question left the selection on row 0, so four presses reach row 4, and agreeing
    // stores 4 + 1 = 5.
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Down);
    Key(Qt::Key_Return);
  });
  EXPECT_EQ(dialogs_.ShownPrompts().front().title, "確認");
  EXPECT_EQ(app_.session.inputData.idNo, 5);
  // The result is a fixed word that tells the caller a move was made; the new position itself
  // travels in idNo.
  EXPECT_EQ(app_.ReturnText(), "変更");
}

TEST_F(SelectFormTest, DataCopyListsEveryDayOfTheRangeAndReturnsTheChosenDate) {
  // The range crosses the end of February in a leap year: both ends count, giving seven rows, with
  // 29 February three presses down and 3 March six.
  struct Case {
    int downs;
    const char* returned;
  } cases[] = {{0, "20080226"}, {3, "20080229"}, {6, "20080303"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.returned);
    Open("データコピー", "20080226,20080303", [&](TSELECTF& window) {
      EXPECT_EQ(window.windowTitle(), QStringLiteral("データの貼り付け先"));
      // Months and days below ten are padded with a space on screen but with a zero in the result:
      // "2008年 3月 3日" returns "20080303".
      EXPECT_EQ(Items(*window.ListBox1()),
                (Lines{"2008年 2月26日", "2008年 2月27日", "2008年 2月28日", "2008年 2月29日", "2008年 3月 1日",
                       "2008年 3月 2日", "2008年 3月 3日"}));
      EXPECT_TRUE(SaysPrimary({"データの貼り付け先の選択 2008年 2月26日"}));
      for (int i = 0; i < c.downs; ++i) Key(Qt::Key_Down);
      Key(Qt::Key_Return);
    });
    EXPECT_EQ(app_.ReturnText(), c.returned);
  }
}

TEST_F(SelectFormTest, EscapeLeavesNoResultInEveryMode) {
  WriteTextLines(WordFile(), {"会議"});
  struct Case {
    const char* mode;
    const char* given;
  } cases[] = {{"単語リスト", ""}, {"定義ソート", kFields}, {"データコピー", "20080302,20080308"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Any starting position would do; it is set so that a cancel that still stored the selected
    // row would show.
    app_.session.inputData.idNo = 2;
    Open(c.mode, c.given, [&](TSELECTF& window) {
      Key(Qt::Key_Down);
      Key(Qt::Key_Escape);
      EXPECT_FALSE(window.isVisible());
    });
    // Two of the modes start with a filled ReturnText, so cancelling has to clear it and not
    // merely leave it alone.
    EXPECT_EQ(app_.ReturnText(), "");
    EXPECT_EQ(app_.session.inputData.idNo, 2);
  }
}

TEST_F(SelectFormTest, TheWindowKeepsItsGeometryUnderSelect) {
  const std::filesystem::path formIni = paths_.FormIni();
  // WindowRect takes top before left, while QRect takes x before y, so 40, 30 here is 30, 40 in
  // the check below.
  SaveFormGeometry(formIni, TSELECTF::kGeometryKey, WindowRect{40, 30, 500, 350}, false);
  Open("データコピー", "20080302,20080308", [&](TSELECTF& window) {
    EXPECT_EQ(window.geometry(), QRect(30, 40, 500, 350));
    window.resize(520, 360);
    // Waiting keeps the event loop running until the new width is in the file; the height is
    // expected with it and read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadSetting(formIni, TSELECTF::kGeometryKey, "Width", "") == "520"; }));
    EXPECT_EQ(ReadSetting(formIni, TSELECTF::kGeometryKey, "Heigth", ""), "360");
    window.showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadSetting(formIni, TSELECTF::kGeometryKey, "Max", "") == "1"; }));
    Key(Qt::Key_Escape);
  });
  // This is a new window object, so its maximized state can only come from what the first one
  // saved.
  Open("データコピー", "20080302,20080308", [&](TSELECTF& window) {
    EXPECT_TRUE(window.isMaximized());
    Key(Qt::Key_Escape);
  });
}

}  // namespace
}  // namespace tesma

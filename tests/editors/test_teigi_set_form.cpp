// The definition editor on a real data set folder: the column rules, renaming and moving fields, the
// predefined sets, registering into the data set's kihon.dat and the main window rebuilt on it.

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include "../main/main_form_fixture.h"
#include "common/paths.h"
#include "editor_test.h"
#include "editors/teigi_set_form.h"
#include "entry/input_form.h"
#include "entry/select_form.h"
#include "speech/menu_bar.h"
#include "store/definitions.h"

namespace tesma {
namespace {

using test::EditorTest;
using Lines = std::vector<std::string>;

// Two fields the rules leave aside (idno, timeline, memo), one that counts.
const Lines kSmallDefinitions = {"[定義]",
                                 "1=idno,番号,,1,0,1,1,0",
                                 "2=timeline,日付,,1,1,1,1,1",
                                 "3=koumoku1,件名,,1,1,1,1,1,0",
                                 "4=memo,メモ,,1,1,1,0,0",
                                 "[定義終わり]",
                                 "後ろの行"};

// Runs the definition editor against two copies of the definition file: the default in the program
// folder and the data set's own, which does not exist at first. Edits live in the grid until F5
// and a Yes write the own file, while a predefined set is written there as soon as it is
// confirmed. Most tests use a four-field definition, small enough that the column rules and the
// resulting file can be checked line by line. The later tests check the shipped sets and the main
// window rebuilt after registering.
class TeigiSetFormTest : public EditorTest {
 protected:
  // Writes the default copy and loads it again, so that a window opened afterwards shows these
  // fields. The data set's own file is left absent, which lets tests tell from its existence
  // whether something was written.
  void UseDefinitions(const Lines& lines) {
    WriteTextLines(paths_.File(kDefinitionFileName), lines);
    store_.LoadDefinitions();
  }
  std::filesystem::path OwnFile() const { return store_.DataFolder() / kDefinitionFileName; }
  void Open(const std::function<void(TTeigiSetF&)>& script) {
    TTeigiSetF window(app_, nullptr);
    RunModal(window, script);
  }
  // Moves to the cell and toggles its box as a user would, so the column rules and the spoken
  // answer are exercised too.
  static void Space(TTeigiSetF& window, int row, int column) {
    SetCell(window.Grid1(), row, column);
    QTest::keyClick(window.Grid1(), Qt::Key_Space);
  }
};

TEST_F(TeigiSetFormTest, OpensOnTheGridOfTheDefinitionsAndReadsRowOne) {
  Open([&](TTeigiSetF& window) {
    QTableView* grid = window.Grid1();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("定義設定"));
    ASSERT_EQ(grid->model()->rowCount(), 19);
    // The first column counts from 1, so grid row 4 is field number 5.
    EXPECT_EQ(Text(grid, 4, 0), "5");
    EXPECT_EQ(Text(grid, 4, 1), "koumoku1");
    EXPECT_EQ(Text(grid, 4, 2), "件名");
    EXPECT_TRUE(Checked(grid, 4, TTeigiSetF::kShownColumn));
    EXPECT_FALSE(Checked(grid, 0, TTeigiSetF::kShownColumn));
    // A screen reader hears a check box cell by its state, as the grid reads it.
    QAccessibleTableInterface* cells = QAccessible::queryAccessibleInterface(window.Grid1())->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->cellAt(4, TTeigiSetF::kShownColumn)->text(QAccessible::Name), QString::fromUtf8("表示 ﾁｪｯｸ"));
    EXPECT_EQ(cells->cellAt(0, TTeigiSetF::kShownColumn)->text(QAccessible::Name), QString::fromUtf8("表示 ﾁｪｯｸ ﾅｼ"));
    EXPECT_TRUE(
        SaysLast("定義設定 1 ﾌｨｰﾙﾄﾞ idno 規定名 番号 項目名  表示 ﾁｪｯｸ ﾅｼ IME ﾁｪｯｸ ﾅｼ 入力 ﾁｪｯｸ ﾅｼ 抽出 ﾁｪｯｸ ﾅｼ "
                 "ｱﾗｰﾑ ﾁｪｯｸ ﾅｼ"));
    // Without a folder of predefined sets the menu is not offered.
    EXPECT_FALSE(window.Menus().Action("kiteiteigig")->isVisible());
    // Registering is offered once something has changed; nothing has yet. For the same reason the
    // Escape at the end raises no question.
    EXPECT_FALSE(window.Menus().Action("tourokug")->isEnabled());
    SetCell(window.Grid1(), 4, 1);
    QTest::keyClick(window.Grid1(), Qt::Key_End);
    EXPECT_TRUE(SaysLast("ﾐｷﾞﾊｼ ｱﾗｰﾑ ﾁｪｯｸ")) << "the last column is a check box";
    QTest::keyClick(window.Grid1(), Qt::Key_Escape);
  });
  EXPECT_EQ(app_.ReturnText(), "");
}

TEST_F(TeigiSetFormTest, TheLastBoxOfARuledColumnCannotBeSwitchedOffAndTheImeColumnHasNoRule) {
  // One column and the order in which its boxes are switched off. In the small definition the five
  // flags are shown, IME, input, extraction and alarm. For shown, idno goes off freely and
  // koumoku1 is then refused although timeline and memo are still on, because those three do not
  // count. Extraction and alarm exempt no field: extraction is on for rows 0, 1 and 2, so the
  // first two may go and the third is refused. IME may be cleared completely.
  struct Case {
    int column;
    std::vector<int> allowed;  // rows switched off one after the other, each accepted
    int refused;               // then this row is refused (-1: none)
    const char* message;
    const char* header;
  } cases[] = {
      {TTeigiSetF::kShownColumn,
       {0},
       2,
       "フィールド idno timeline memo以外の項目の全てを\n表示 チェック ナシ に設定することはできません\n"
       "フィールド idno timeline memo以外の項目を最低1つは\n 表示 チェック に設定してください",
       "表示"},
      {TTeigiSetF::kInputColumn,
       {1, 3},
       2,
       "フィールド idno timeline memo 以外の項目の全てを \n表示 チェック ナシ に設定することはできません\n"
       "フィールド idno timeline memo 以外の項目を\n最低1つは 表示 チェック に設定してください",
       "入力"},
      {TTeigiSetF::kExtractionColumn, {0, 1}, 2, "抽出はどれか１つ抽出　チェック に設定してください", "抽出"},
      {TTeigiSetF::kAlarmColumn, {1}, 2, "アラームはどれか１つアラーム　チェック に設定してください", "ｱﾗｰﾑ"},
      {TTeigiSetF::kImeColumn, {1, 2, 3}, -1, "", "IME"},
  };
  UseDefinitions(kSmallDefinitions);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // The refusal message is used up by the Space on the refused row, and the discard question by
    // the Escape that follows.
    if (c.refused >= 0) dialogs_.ExpectMessage(c.message);
    dialogs_.ExpectYesNo(true, "編集中の定義設定を登録せずにデータ表に戻りますか");
    Open([&](TTeigiSetF& window) {
      Said();
      for (int row : c.allowed) {
        Space(window, row, c.column);
        EXPECT_FALSE(Checked(window.Grid1(), row, c.column));
        EXPECT_TRUE(SaysLast(std::string(c.header) + " ﾁｪｯｸ ﾅｼ"));
      }
      // The accepted boxes stay off after a refusal, so the window counts as changed in every case
      // and Escape asks.
      EXPECT_TRUE(window.Changed());
      if (c.refused >= 0) {
        Space(window, c.refused, c.column);
        EXPECT_TRUE(Checked(window.Grid1(), c.refused, c.column)) << "the box is put back";
        EXPECT_EQ(dialogs_.ShownPrompts().back().title, "確認");
      }
      QTest::keyClick(window.Grid1(), Qt::Key_Escape);
    });
  }
  // All the windows were left without registering, so no own file exists. That also means each
  // case started from the same definitions.
  EXPECT_FALSE(std::filesystem::exists(OwnFile()));
}

TEST_F(TeigiSetFormTest, NoToTheDiscardQuestionKeepsTheWindowAndItsEdits) {
  // The answers are used in order: No for the Escape key, then Yes for the Exit1 menu item, which
  // asks the same question.
  dialogs_.ExpectYesNo(false, "編集中の定義設定を登録せずにデータ表に戻りますか");
  dialogs_.ExpectYesNo(true, "編集中の定義設定を登録せずにデータ表に戻りますか");
  Open([&](TTeigiSetF& window) {
    // The IME column has no rule, so this box can be switched off without a message getting in the
    // way.
    Space(window, 4, TTeigiSetF::kImeColumn);
    QTest::keyClick(window.Grid1(), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(Checked(window.Grid1(), 4, TTeigiSetF::kImeColumn));
    EXPECT_TRUE(window.Menus().Action("tourokug")->isEnabled());
    window.Menus().Action("Exit1")->trigger();
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(app_.ReturnText(), "");
  EXPECT_FALSE(std::filesystem::exists(OwnFile()));
}

TEST_F(TeigiSetFormTest, TheLastFieldIsNeitherMovedNorOfferedAsATarget) {
  UseDefinitions(kSmallDefinitions);
  dialogs_.ExpectMessage("メモは移動できません");
  dialogs_.ExpectYesNo(true, "番号 現在の位置を 件名 の下に移動しますか");
  Open([&](TTeigiSetF& window) {
    QTableView* grid = window.Grid1();
    // Row 3 is memo, the last field. It is refused before a target list opens, so no chooser
    // script is queued for this attempt.
    SetCell(grid, 3, 2);
    window.Menus().Action("Sort1")->trigger();
    EXPECT_EQ(dialogs_.ShownPrompts().back().title, "確認");

    modals_.Push([&](QWidget& chooser) {
      auto* list = dynamic_cast<TSELECTF&>(chooser).ListBox1();
      // Four fields less the last one. Leaving it out means no field can be moved below it.
      ASSERT_EQ(list->count(), 3) << "every field but the last";
      EXPECT_EQ(list->item(0)->text(), QStringLiteral("番号 現在の位置"));
      // Entry 2 is 件名, and the moved field goes below the chosen one: idno, timeline, koumoku1
      // becomes timeline, koumoku1, idno.
      list->setCurrentRow(2);
      QTest::keyClick(list, Qt::Key_Return);
    });
    SetCell(grid, 0, 2);
    window.Menus().Action("Sort1")->trigger();
    EXPECT_EQ(Text(grid, 2, 1), "idno");
    EXPECT_EQ(Text(grid, 0, 1), "timeline");
    // The number belongs to the position, not to the field, so idno now reads 3. The keys in the
    // registered file are numbered the same way.
    EXPECT_EQ(Text(grid, 2, 0), "3") << "rows keep their numbers";
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_TRUE(window.Changed());

    dialogs_.ExpectYesNo(true, "定義を更新しますか");
    QTest::keyClick(window.Grid1(), Qt::Key_F5);
  });
  EXPECT_EQ(app_.ReturnText(), kChanged);
  // The line after the closing mark is carried over unchanged, while the ninth item of koumoku1, a
  // trailing 0, is gone.
  EXPECT_EQ(ReadTextLines(OwnFile()),
            (Lines{"[定義]", "1=timeline,日付,,1,1,1,1,1", "2=koumoku1,件名,,1,1,1,1,1", "3=idno,番号,,1,0,1,1,0",
                   "4=memo,メモ,,1,1,1,0,0", "[定義終わり]", "後ろの行"}));
}

TEST_F(TeigiSetFormTest, RegisteringWithoutAnOwnFileWritesOneFromTheDefaultAndDropsANinthItem) {
  UseDefinitions(kSmallDefinitions);
  // Read before the window opens, to be compared byte for byte at the end.
  const std::string defaultBytes = test::ReadBytes(paths_.File(kDefinitionFileName));
  Open([&](TTeigiSetF& window) {
    QTableView* grid = window.Grid1();
    SetCell(grid, 2, 2);
    QTest::keyClick(window.Grid1(), Qt::Key_F3);  // renaming works in the name column only
    // Column 2 holds the predefined name, which cannot be corrected. No prompt script is queued,
    // since F3 must not open one here.
    EXPECT_FALSE(window.Menus().Action("teiseig")->isEnabled());

    SetCell(grid, 2, TTeigiSetF::kNameColumn);
    EXPECT_TRUE(window.Menus().Action("teiseig")->isEnabled());
    modals_.Push([&](QWidget& prompt) {
      auto& input = dynamic_cast<TInputF&>(prompt);
      // The prompt learns what it is asking for from OpenMode, here a field name.
      EXPECT_EQ(app_.OpenMode(), "項目名");
      input.Edit1()->setText(QStringLiteral("書名"));
      QTest::keyClick(input.Edit1(), Qt::Key_Return);
    });
    QTest::keyClick(window.Grid1(), Qt::Key_F3);
    EXPECT_EQ(Text(grid, 2, TTeigiSetF::kNameColumn), "書名");
    // A prompt given up leaves the name.
    modals_.Push([&](QWidget& prompt) { QTest::keyClick(&prompt, Qt::Key_Escape); });
    QTest::keyClick(window.Grid1(), Qt::Key_F3);
    EXPECT_EQ(Text(grid, 2, TTeigiSetF::kNameColumn), "書名");

    // No leaves the window open with the new name still in the grid, so the second F5 can register
    // it.
    dialogs_.ExpectYesNo(false, "定義を更新しますか");
    QTest::keyClick(window.Grid1(), Qt::Key_F5);
    EXPECT_TRUE(window.isVisible());
    dialogs_.ExpectYesNo(true, "定義を更新しますか");
    QTest::keyClick(window.Grid1(), Qt::Key_F5);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(app_.ReturnText(), kChanged);
  // The new name is written as the third item, after the predefined name 件名, which stays in the
  // file.
  EXPECT_EQ(ReadTextLines(OwnFile()),
            (Lines{"[定義]", "1=idno,番号,,1,0,1,1,0", "2=timeline,日付,,1,1,1,1,1", "3=koumoku1,件名,書名,1,1,1,1,1",
                   "4=memo,メモ,,1,1,1,0,0", "[定義終わり]", "後ろの行"}));
  EXPECT_EQ(test::ReadBytes(paths_.File(kDefinitionFileName)), defaultBytes) << "the default copy stays";
}

TEST_F(TeigiSetFormTest, APredefinedSetReplacesTheDataSetsFileAtOnce) {
  // The folder has to exist before the window opens; without it the menu is hidden, as the first
  // test shows.
  std::filesystem::create_directories(paths_.PredefinedFolder());
  WriteTextLines(paths_.PredefinedFolder() / "小さな定義.dat", kSmallDefinitions);
  WriteTextLines(paths_.PredefinedFolder() / "説明.txt", {"一覧に出ない"});
  dialogs_.ExpectYesNo(false, "小さな定義に定義を変更しますか");
  dialogs_.ExpectYesNo(true, "小さな定義に定義を変更しますか");
  Open([&](TTeigiSetF& window) {
    QMenu* menu = window.Menus().Menu("kiteiteigig");
    // Of the two files in the folder just the .dat one is offered, under its name without the
    // extension.
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* item = menu->actions().front();
    EXPECT_EQ(item->text(), QStringLiteral("小さな定義"));
    EXPECT_EQ(item->property("Tag").toInt(), 1);
    item->trigger();
    // After No neither the file nor the grid has changed; the grid still has its 19 rows.
    EXPECT_FALSE(std::filesystem::exists(OwnFile()));
    EXPECT_EQ(window.Grid1()->model()->rowCount(), 19);
    item->trigger();
    // Written before any registering, and as a faithful copy: the ninth item that registering
    // would drop is still there.
    EXPECT_EQ(ReadTextLines(OwnFile()), kSmallDefinitions);
    EXPECT_EQ(window.Grid1()->model()->rowCount(), 4);
    EXPECT_EQ(store_.Definitions().size(), 4u);
    // The window still counts as changed although the file is already written, so Escape asks
    // before closing.
    EXPECT_TRUE(window.Changed());
    dialogs_.ExpectYesNo(true);
    QTest::keyClick(window.Grid1(), Qt::Key_Escape);
  });
  EXPECT_EQ(ReadTextLines(OwnFile()), kSmallDefinitions) << "closing without registering keeps the loaded set";
}

// The sets shipped with the program: each is complete and keeps the rules the editor enforces.
TEST(PredefinedSets, EachShippedSetHasEveryFieldAndKeepsTheColumnRules) {
  const std::filesystem::path folder = test::Resource("規定定義");
  const Lines fields = {"idno",     "timeline", "time1",    "time2",    "koumoku1", "koumoku2", "koumoku3",
                        "koumoku4", "koumoku5", "koumoku6", "koumoku7", "koumoku8", "koumoku9", "koumoku10",
                        "url",      "select1",  "select2",  "select3",  "memo"};
  int sets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++sets;
    test::TempFolder dir;
    // Each set is written under the name kihon.dat into a temporary folder of its own, then read
    // by the same loader the program uses.
    WriteTextLines(dir / "kihon.dat", SplitLines(ReadFileBytes(entry.path())));
    DefinitionTable table;
    ASSERT_TRUE(LoadDefinitionFile(dir / "kihon.dat", table));
    Lines names;
    int shown = 0, input = 0, extraction = 0, alarm = 0;
    for (const TeigiType& d : table) {
      names.push_back(d.fieldName);
      // The same three exempt fields as in the editor's rule for shown and input. Extraction and
      // alarm are counted over every field, as their rule does.
      const bool ruled = d.fieldName != "idno" && d.fieldName != "timeline" && d.fieldName != "memo";
      shown += ruled && d.shown;
      input += ruled && d.input;
      extraction += d.extraction;
      alarm += d.alarm;
      EXPECT_FALSE(d.displayName.empty());
    }
    // Both lists are sorted, so a set may order its fields freely, but a missing, extra or
    // repeated field fails the comparison.
    std::sort(names.begin(), names.end());
    Lines expected = fields;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_GT(shown, 0);
    EXPECT_GT(input, 0);
    EXPECT_GT(extraction, 0);
    EXPECT_GT(alarm, 0);
    EXPECT_NE(DisplayNameOf(table, "select1"), "分類1") << "a set names its first choice list for its use";
  }
  // An empty folder would pass the loop without a single check; this count makes that fail.
  EXPECT_GE(sets, 2);
}

// The main window after the editor registered: the grid's columns and the choice-list titles follow.
class TeigiSetMainTest : public MainFormTest {};

TEST_F(TeigiSetMainTest, RegisteringRebuildsTheMainGridAndTheChoiceListTitles) {
  MakeDataSet("仕事", {{20050319, 930, "会議"}});
  TForm1& form = Start();
  ASSERT_TRUE(form.Action("kan3")->isEnabled());
  EXPECT_EQ(form.Action("select_1")->text(), QStringLiteral("分類1"));
  modals_.Push([&](QWidget& window) {
    auto& editor = dynamic_cast<TTeigiSetF&>(window);
    QTableView* grid = editor.Grid1();
    // Row 15 is the field select1, whose name the main window uses as the title of the first
    // choice list.
    grid->setCurrentIndex(grid->model()->index(15, TTeigiSetF::kNameColumn));
    // Queued from inside the running editor script, because the prompt opens on top of the editor
    // at the next F3.
    modals_.Push([&](QWidget& prompt) {
      auto& input = dynamic_cast<TInputF&>(prompt);
      input.Edit1()->setText(QStringLiteral("相手"));
      QTest::keyClick(input.Edit1(), Qt::Key_Return);
    });
    QTest::keyClick(grid, Qt::Key_F3);
    // Location shown no more.
    grid->setCurrentIndex(grid->model()->index(5, TTeigiSetF::kShownColumn));
    QTest::keyClick(grid, Qt::Key_Space);
    dialogs_.ExpectYesNo(true, "定義を更新しますか");
    QTest::keyClick(grid, Qt::Key_F5);
  });
  // Returns after the editor has closed, so the checks below see the main window already rebuilt.
  Menu("kan3");
  EXPECT_EQ(form.Action("select_1")->text(), QStringLiteral("相手"));
  std::vector<std::string> headers;
  for (int column = 0; column < form.Grid()->model()->columnCount(); ++column)
    headers.push_back(form.HeaderText(column));
  // The hidden field has lost its column and the renamed one appears exactly once, so the columns
  // were replaced and not added to.
  EXPECT_EQ(std::count(headers.begin(), headers.end(), "場所"), 0);
  EXPECT_EQ(std::count(headers.begin(), headers.end(), "相手"), 1);
  // The one record of the data set is still in the view after the rebuild.
  EXPECT_EQ(form.ViewCount(), 1);
}

}  // namespace
}  // namespace tesma

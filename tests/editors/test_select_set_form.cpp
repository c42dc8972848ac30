// The choice list editor on a real SelectTable: adding and correcting through the prompt, the row
// states, access keys, the readings, the discard question and registering in one transaction.

#include <QAction>
#include <QLineEdit>

#include "../main/main_form_fixture.h"
#include "common/text.h"
#include "editor_test.h"
#include "editors/select_set_form.h"
#include "entry/input_form.h"
#include "speech/menu_bar.h"

namespace tesma {
namespace {

using test::EditorTest;
using Lines = std::vector<std::string>;

// Runs the choice list editor on rows put straight into SelectTable and compares the whole table
// afterwards. A script works the grid with keys, and each prompt or question it will raise is
// queued just before the key that raises it. Edits stay in the grid, marked by the state column
// (既存, 新規 or 変更), until F5 and a Yes write them. The tests therefore look at three places: the
// grid, the speech, and the table once the window has closed.
class SelectSetFormTest : public EditorTest {
 protected:
  // Bypasses the editor, so a test can start from sort numbers such as 5 and 9 that registering
  // would not leave behind. The values follow the column order of the statement, id before list.
  void Insert(int list, int id, const char* text, bool shown = true, const char* key = "", int sortNo = 0) {
    store_.M1db().Execute(
        "INSERT INTO SelectTable (id, selectSyu, SortNo, SelectStr, key, HyojiChk) VALUES (?,?,?,?,?,?)",
        {Value(id), Value(list), Value(sortNo), Value(text), Value(key), Value(shown ? 1 : 0)});
  }
  // Every row of SelectTable as "selectSyu,id,SortNo,SelectStr,key,HyojiChk", in that order.
  Lines Table(const char* where = "1=1") {
    // Sorted by list and id, not by SortNo, so a renumbering changes a row's text but not its
    // place in the result.
    Lines rows;
    Rows r = store_.M1db().Select(std::string("SELECT * FROM SelectTable WHERE ") + where + " ORDER BY selectSyu, id");
    for (; !r.Eof(); r.Next()) {
      rows.push_back(VariantText(r.Field("selectSyu"), "") + "," + VariantText(r.Field("id"), "") + "," +
                     VariantText(r.Field("SortNo"), "") + "," + VariantText(r.Field("SelectStr"), "") + "," +
                     VariantText(r.Field("key"), "") + "," + VariantText(r.Field("HyojiChk"), ""));
    }
    return rows;
  }
  void Open(int list, const std::function<void(TSelectSetF&)>& script) {
    // Both values are set before the window is built: OpenMode says which list to edit and
    // ReturnText gives its title. ReturnText also carries the outcome back, kChanged after
    // registering and empty after leaving, so a test reads it once Open has returned.
    app_.OpenMode() = std::to_string(list);
    app_.ReturnText() = "分類" + std::to_string(list);
    TSelectSetF window(app_, nullptr);
    RunModal(window, script);
  }
  // The prompt window of "選択名" answered with text (it checks what it was given).
  void AnswerPrompt(const std::string& given, const char* text) {
    // The script runs later, when the prompt opens, so given and text are captured by value. Text
    // is a bare pointer and must outlive this call, as the string literals passed here do.
    modals_.Push([this, given, text](QWidget& prompt) {
      auto& input = dynamic_cast<TInputF&>(prompt);
      EXPECT_EQ(app_.OpenMode(), "選択名");
      EXPECT_EQ(input.Edit1()->text().toStdString(), given);
      input.Edit1()->setText(QString::fromUtf8(text));
      QTest::keyClick(input.Edit1(), Qt::Key_Return);
    });
  }
  static void Press(TSelectSetF& window, Qt::Key key) { QTest::keyClick(window.Grid1(), key); }
};

TEST_F(SelectSetFormTest, AnEmptyListShowsOneEmptyRowThatTheFirstAdditionFills) {
  Open(1, [&](TSelectSetF& window) {
    QTableView* grid = window.Grid1();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("分類1の　設定"));
    // The grid keeps one row even when the list has no items, so the row count is 1 while
    // ItemCount is 0.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(window.ItemCount(), 0);
    EXPECT_TRUE(SaysLast("分類1の　設定 登録なし"));
    EXPECT_FALSE(window.Menus().Action("teiseig")->isEnabled());
    Press(window, Qt::Key_Right);
    EXPECT_TRUE(SaysLast("登録なし"));

    AnswerPrompt("", "仕事");
    Press(window, Qt::Key_F2);
    EXPECT_EQ(grid->model()->rowCount(), 1) << "the empty row is filled";
    EXPECT_EQ(Text(grid, 0, TSelectSetF::kTextColumn), "仕事");
    EXPECT_EQ(Text(grid, 0, TSelectSetF::kStateColumn), "新規");
    EXPECT_EQ(Text(grid, 0, TSelectSetF::kIdColumn), "1");
    EXPECT_TRUE(Checked(grid, 0, TSelectSetF::kShownColumn));
    EXPECT_EQ(grid->currentIndex().column(), TSelectSetF::kTextColumn);
    EXPECT_TRUE(SaysLast("選択名 仕事 表示 ﾁｪｯｸ   アクセスキー ナシ  状態 新規"));

    AnswerPrompt("", "私用");
    Press(window, Qt::Key_F2);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // A new item corrected stays new.
    AnswerPrompt("私用", "家族");
    Press(window, Qt::Key_F3);
    EXPECT_EQ(Text(grid, 1, TSelectSetF::kTextColumn), "家族");
    EXPECT_EQ(Text(grid, 1, TSelectSetF::kStateColumn), "新規");

    dialogs_.ExpectYesNo(true, "分類設定を更新しますか");
    Press(window, Qt::Key_F5);
  });
  EXPECT_EQ(app_.ReturnText(), kChanged);
  // Both items got the next free number as id and their row position as SortNo, and both are
  // shown. The corrected text 家族 is what was written, not 私用.
  EXPECT_EQ(Table(), (Lines{"1,1,1,仕事,,1", "1,2,2,家族,,1"}));
  EXPECT_EQ(store_.ChoiceText(1, 2), "家族") << "the lists in memory are read again";
}

TEST_F(SelectSetFormTest, RegisteringRenumbersSortNoAndLeavesOtherListsAndThePasswordAlone) {
  store_.StorePassword("秘密");
  Insert(1, 1, "会議", true, "", 5);
  Insert(1, 2, "通院", false, "T", 9);
  Insert(2, 1, "東京", true, "", 7);
  // Taken after the password and list 2 are in place, so it covers both and must come out
  // identical after list 1 is registered.
  const Lines others = Table("selectSyu<>1");
  Open(1, [&](TSelectSetF& window) {
    QTableView* grid = window.Grid1();
    EXPECT_EQ(Text(grid, 1, TSelectSetF::kStateColumn), "既存");
    EXPECT_FALSE(Checked(grid, 1, TSelectSetF::kShownColumn));
    AnswerPrompt("会議", "定例会議");
    Press(window, Qt::Key_F3);
    EXPECT_EQ(Text(grid, 0, TSelectSetF::kStateColumn), "変更");
    // The row was inserted as not shown, so one Space ticks the box and moves the state from 既存 to
    // 変更.
    SetCell(grid, 1, TSelectSetF::kShownColumn);
    Press(window, Qt::Key_Space);
    EXPECT_TRUE(SaysLast("表示 ﾁｪｯｸ "));
    EXPECT_EQ(Text(grid, 1, TSelectSetF::kStateColumn), "変更");
    dialogs_.ExpectYesNo(true, "分類設定を更新しますか");
    Press(window, Qt::Key_F5);
  });
  // The sort numbers 5 and 9 become 1 and 2 by row position. The access key T of the second row is
  // kept although another column of that row was edited.
  EXPECT_EQ(Table("selectSyu=1"), (Lines{"1,1,1,定例会議,,1", "1,2,2,通院,T,1"}));
  EXPECT_EQ(Table("selectSyu<>1"), others);
  EXPECT_EQ(Table("selectSyu=0").size(), 1u);
  store_.LoadStartupPassword("仕事");
  EXPECT_TRUE(store_.PasswordMatches("秘密"));
}

TEST_F(SelectSetFormTest, AccessKeysAreLettersOfTheirColumnAloneAndCanBeCleared) {
  Insert(1, 1, "会議");
  Open(1, [&](TSelectSetF& window) {
    QTableView* grid = window.Grid1();
    SetCell(grid, 0, TSelectSetF::kTextColumn);
    Press(window, Qt::Key_K);
    EXPECT_EQ(Text(grid, 0, TSelectSetF::kKeyColumn), "");
    EXPECT_EQ(Text(grid, 0, TSelectSetF::kStateColumn), "既存");
    EXPECT_FALSE(window.Changed());

    // Two steps lead from the text column over the shown box to the key column, where a letter
    // counts as an access key.
    Press(window, Qt::Key_Right);
    Press(window, Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().column(), TSelectSetF::kKeyColumn);
    EXPECT_TRUE(SaysLast(" アクセスキー ナシ ")) << "no edge word before the key column";
    Press(window, Qt::Key_K);
    EXPECT_EQ(Text(grid, 0, TSelectSetF::kKeyColumn), "K");
    EXPECT_EQ(Text(grid, 0, TSelectSetF::kStateColumn), "変更");
    Lines said = Said();
    // The letter itself goes out on the second speech path, so the whole recording is searched
    // instead of its last line.
    EXPECT_NE(std::find(said.begin(), said.end(), "SECOND\tK"), said.end());
    EXPECT_TRUE(window.Menus().Action("accessclearg")->isEnabled());
    EXPECT_TRUE(window.Menus().Action("tourokug")->isEnabled());

    Press(window, Qt::Key_Delete);
    EXPECT_EQ(Text(grid, 0, TSelectSetF::kKeyColumn), "");
    EXPECT_FALSE(window.Menus().Action("accessclearg")->isEnabled());
    EXPECT_TRUE(SaysLast("ｱｸｾｽｷｰ　ｸﾘｱ"));

    // Clearing brought the key back to its original empty value, yet the state column still reads
    // 変更: an edit is not undone by restoring the value.
    Press(window, Qt::Key_End);
    EXPECT_TRUE(SaysLast("ﾐｷﾞﾊｼ 状態 変更"));

    // Edits survive a No to the discard question.
    dialogs_.ExpectYesNo(false, "編集中の分類設定を登録せずにデータ表に戻りますか");
    Press(window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Text(grid, 0, TSelectSetF::kStateColumn), "変更");
    dialogs_.ExpectYesNo(true, "編集中の分類設定を登録せずにデータ表に戻りますか");
    Press(window, Qt::Key_Escape);
  });
  EXPECT_EQ(app_.ReturnText(), "");
  // SortNo is still 0. Registering would have made it 1, so this also shows that nothing was
  // written.
  EXPECT_EQ(Table(), Lines{"1,1,0,会議,,1"});
}

// The main window's 各選択設定 items: titled after the lists and opening the editor on their list.
class SelectSetMainTest : public MainFormTest {};

TEST_F(SelectSetMainTest, TheMenuItemsCarryTheListTitlesAndOpenTheirList) {
  MakeDataSet("仕事");
  TForm1& form = Start();
  QAction* item = form.Action("select_2");
  ASSERT_TRUE(item->isEnabled());
  EXPECT_EQ(item->text(), QStringLiteral("分類2"));
  modals_.Push([&](QWidget& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("分類2の　設定"));
    // The main window's keys are off while the editor is open and must be on again once the menu
    // call returns.
    EXPECT_FALSE(app_.session.mainKeysActive);
    // Nothing was edited, so Escape closes the editor without a question and none is queued.
    QTest::keyClick(&window, Qt::Key_Escape);
  });
  Menu("select_2");
  EXPECT_TRUE(app_.session.mainKeysActive);
}

}  // namespace
}  // namespace tesma

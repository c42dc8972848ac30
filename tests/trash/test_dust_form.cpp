// The trash window opened from the main window's item, driven by keys: marks, putting back, deleting for
// good and emptying the trash, and what the main window shows and offers afterwards.

#include "../main/main_form_fixture.h"
#include "trash/dust_form.h"
#include "trash/trash.h"

namespace tesma {
namespace {

class DustFormTest : public MainFormTest {
 protected:
  // A live entry on the shown day and three in the trash.
  TForm1& StartWithTrash() {
    MakeDataSet("仕事", {{20050319, 800, "生きている"},
                         {20050319, 930, "消した一", true},
                         {20050320, 0, "消した二", true},
                         {20050321, 1200, "消した三", true}});
    Setting(haset::kCurrentDataName, "仕事");
    return Start();
  }
  // Opens the trash from the main window's item and runs script in it.
  void OpenTrash(const std::function<void(TDustF&)>& script) {
    modals_.Push([&](QWidget& window) {
      auto* dust = dynamic_cast<TDustF*>(&window);
      ASSERT_NE(dust, nullptr);
      script(*dust);
    });
    Menu("file4");
  }
  static std::string Cell(TDustF& dust, int row, int column) {
    return dust.Grid1()->model()->index(row, column).data().toString().toStdString();
  }
  std::vector<std::string> Numbers(TDustF& dust) {
    std::vector<std::string> numbers;
    for (int row = 0; row < dust.Grid1()->model()->rowCount(); ++row) numbers.push_back(Cell(dust, row, 0));
    return numbers;
  }
  int Trashed() { return CountTrash(store_.M1db()); }
};

TEST_F(DustFormTest, MarksThenPuttingBackSomeKeepsTheWindowWithTheRestAndTheMainViewShowsThem) {
  TForm1& form = StartWithTrash();
  ASSERT_EQ(form.ViewCount(), 1);
  ASSERT_TRUE(form.Action("file4")->isEnabled());
  OpenTrash([&](TDustF& dust) {
    EXPECT_EQ(dust.windowTitle().toStdString(), "ゴミ箱");
    EXPECT_EQ(dust.ColumnKeys(),
              "no,idno,timeline,time1,time2,koumoku1,koumoku2,koumoku3,koumoku4,koumoku5,koumoku6,koumoku7,"
              "koumoku8,koumoku9,koumoku10,url,select1,select2,select3");
    QAbstractItemModel& model = *dust.Grid1()->model();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString().toStdString(), "No");
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString().toStdString(), "件名");
    EXPECT_EQ(Numbers(dust), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Cell(dust, 0, 2), "2005/3/19");
    EXPECT_EQ(Cell(dust, 1, 3), "");  // a start time of 0 shows nothing
    EXPECT_TRUE(SaysLastStarting("ゴミ箱 1 番号 2 日付 2005/3/19 開始時刻 930 件名 消した一"));

    // Marking and unmarking the same row leaves the menu as it was.
    Key(Qt::Key_Space);
    EXPECT_TRUE(SaysLast("ﾁｪｯｸ"));
    EXPECT_EQ(Cell(dust, 0, 0), "1C");
    EXPECT_TRUE(dust.Action("PutBack1")->isEnabled());
    Key(Qt::Key_Space);
    EXPECT_TRUE(SaysLast("ﾁｪｯｸ ﾅｼ"));
    EXPECT_EQ(Cell(dust, 0, 0), "1");
    for (const char* name : {"PutBack1", "Delete1", "AllClear1"}) EXPECT_FALSE(dust.Action(name)->isEnabled()) << name;
    EXPECT_TRUE(dust.Action("All1")->isEnabled());

    Key(Qt::Key_Space);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Space);
    EXPECT_EQ(dust.MarkedCount(), 2);
    // Declining changes nothing.
    dialogs_.ExpectYesNo(false, "選択された2件のデータを元に戻しますか");
    dust.Action("PutBack1")->trigger();
    EXPECT_EQ(Trashed(), 3);
    dialogs_.ExpectYesNo(true, "選択された2件のデータを元に戻しますか");
    dust.Action("PutBack1")->trigger();
    EXPECT_TRUE(dust.isVisible());
    EXPECT_EQ(Numbers(dust), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Cell(dust, 0, 5), "消した二");
    EXPECT_EQ(Trashed(), 1);
    Key(Qt::Key_Escape);
  });
  // The main window read its view again: the entry put back is on its day, and the trash still holds one.
  EXPECT_EQ(form.ViewCount(), 2);
  EXPECT_TRUE(form.Action("file4")->isEnabled());
}

TEST_F(DustFormTest, HandlingEveryRowOrEmptyingTheTrashClosesItAndDisablesTheItem) {
  const struct {
    const char* what;
    std::function<void(TDustF&)> act;
    int entries;  // left in the data set
    int shown;    // on the main window's day afterwards
  } cases[] = {
      {"mark all from the menu, then put back",
       [&](TDustF& dust) {
         dust.Action("All1")->trigger();
         dialogs_.ExpectYesNo(true, "選択された3件のデータを元に戻しますか");
         dust.Action("PutBack1")->trigger();
       },
       4, 2},
      {"mark all with A, then delete",
       [&](TDustF& dust) {
         Key(Qt::Key_A);
         EXPECT_TRUE(SaysLast("すべて選択"));
         EXPECT_FALSE(dust.Action("All1")->isEnabled());
         dialogs_.ExpectYesNo(true, "選択された3件のデータを削除しても良いですか\n削除したデータは元に戻りません");
         dust.Action("Delete1")->trigger();
       },
       1, 1},
      {"empty the trash",
       [&](TDustF& dust) {
         dialogs_.ExpectYesNo(true, "ゴミ箱の全てのデータを削除しても良いですか\n削除したデータは元に戻りません");
         dust.Action("Empty1")->trigger();
       },
       1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    form_.reset();
    std::filesystem::remove_all(paths_.DataRoot());
    TForm1& form = StartWithTrash();
    OpenTrash([&](TDustF& dust) {
      c.act(dust);
      EXPECT_FALSE(dust.isVisible());
    });
    EXPECT_EQ(Trashed(), 0);
    EXPECT_EQ(store_.CountRows("SELECT * FROM YoteiTable"), c.entries);
    EXPECT_EQ(form.ViewCount(), c.shown);
    EXPECT_FALSE(form.Action("file4")->isEnabled());
  }
}

}  // namespace
}  // namespace tesma

// The export window driven by keys, and the main window's export items.

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>

#include "../main/main_form_fixture.h"
#include "common/sjis.h"
#include "speech/menu_bar.h"
#include "transfer/text_out_set_form.h"

namespace tesma {
namespace {

class TextOutSetFormTest : public MainFormTest {
 protected:
  std::filesystem::path Docs() { return program_ / "docs"; }
  // Returns the ids to export in the order the entries were made, which isn't the order of their
  // dates: id 1 is 19 March, id 2 is 18 March.
  std::vector<std::int32_t> UseDataSet() {
    MakeDataSet("仕事", {{20050319, 930, "会議"}, {20050318, 0, "通院", false, "保険証"}});
    store_.SetCurrentDataName("仕事");
    store_.OpenDataSetDatabase();
    store_.LoadDefinitions();
    store_.LoadChoiceLists();
    Setting(haset::kExportFolder, Docs().string());
    app_.session.today = 20050319;
    return {1, 2};
  }
};

TEST_F(TextOutSetFormTest, TextInOneFileWithTheFieldsTheUserLeftChecked) {
  std::vector<std::int32_t> ids = UseDataSet();
  TTextOutSetF window(app_, TTextOutSetF::kTextTag, ids, false);
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(window.windowTitle().toStdString(), "テキスト書き出し");
  EXPECT_TRUE(window.ComboBox1()->isEnabled());
  // The grid has one row for each field definition, so the row numbers used below follow the
  // definition order.
  EXPECT_EQ(window.Grid1()->model()->rowCount(), static_cast<int>(store_.Definitions().size()));
  EXPECT_EQ(window.Menus().Action("FolderName1")->text().toStdString(), (Docs() / "TESMA2TEXT").string());
  // Row 3 is 開始時刻, checked by its definition: Space takes it out.
  QTest::keyClick(window.Grid1(), Qt::Key_Right);
  QTest::keyClick(window.Grid1(), Qt::Key_Down);
  QTest::keyClick(window.Grid1(), Qt::Key_Down);
  Said();
  // Space switches the check of the current row, and the new state is spoken.
  QTest::keyClick(window.Grid1(), Qt::Key_Space);
  EXPECT_TRUE(SaysLast("出力 ﾁｪｯｸ ﾅｼ"));
  // The second choice puts all entries into one file, which shows in the Renketu names below.
  window.ComboBox1()->setCurrentIndex(1);
  window.Button1()->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(app_.ReturnText(), TTextOutSetF::kSaved);
  const std::filesystem::path file = Docs() / "TESMA2TEXT" / "TEXT" / "Renketu_20050318～20050319_001" / "Renketu.txt";
  // The entries come sorted by date although the ids were passed the other way round. A blank line
  // stands between them but not after the last. 開始時刻 is gone, while a checked field without a
  // value keeps its label.
  EXPECT_EQ(Cp932Decode(test::ReadBytes(file)),
            "日付 : 2005年 3月18日 (金)\r\n終了時刻 : \r\n件名 : 通院\r\n場所 : \r\n内容 : \r\n分類1 : 登録なし\r\n\r\n"
            "日付 : 2005年 3月19日 (土)\r\n終了時刻 : \r\n件名 : 会議\r\n場所 : \r\n内容 : \r\n分類1 : 登録なし\r\n");
}

TEST_F(TextOutSetFormTest, TheBaseFolderIsChosenAskedForAndStored) {
  std::vector<std::int32_t> ids = UseDataSet();
  TTextOutSetF window(app_, TTextOutSetF::kCsvTag, ids, false);
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_FALSE(window.ComboBox1()->isEnabled()) << "CSV has one file";
  const std::string chosen = (program_ / "共有").string();
  dialogs_.ExpectFolder(chosen);
  dialogs_.ExpectYesNo(true, "書き出し先フォルダを" + chosen + "しますか");
  // The number of prompts so far is the index of the first one the action will show. The ASSERT
  // after it keeps that index within the list.
  const std::size_t before = dialogs_.ShownPrompts().size();
  window.Menus().Action("FolderSet1")->trigger();
  ASSERT_GT(dialogs_.ShownPrompts().size(), before);
  EXPECT_EQ(dialogs_.ShownPrompts()[before].title, "フォルダを選択してください。")
      << "the export keeps the common title";
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kExportFolder), chosen);
  // Only the chosen folder is stored; TESMA2TEXT is added to it for display and for writing.
  EXPECT_EQ(window.Menus().Action("FolderName1")->text().toStdString(), chosen + "/TESMA2TEXT");
  // The same window exports at once to the new folder, without being opened again.
  window.Button1()->click();
  EXPECT_TRUE(
      std::filesystem::exists(program_ / "共有" / "TESMA2TEXT" / "CSV" / "20050318～20050319_001" / "20050319.csv"));
}

TEST_F(TextOutSetFormTest, TheMainWindowExportsItsMarkedEntriesAndOpensTheFolder) {
  MakeDataSet("仕事", {{20050319, 930, "会議"}, {20050319, 1000, "来客"}});
  Setting(haset::kExportFolder, Docs().string());
  TForm1& form = Start();
  // Nothing has been exported yet, so the folder doesn't exist and the shell isn't asked to open
  // it.
  dialogs_.ExpectMessage("ファイル保存先フォルダがありません");
  Menu("TextOutView1");
  EXPECT_TRUE(shell_.opened.empty());
  EXPECT_TRUE(SaysLastStarting(form.CaptionHyojiStr() + " ")) << "no lead-in when nothing was saved";

  Key(Qt::Key_Space);  // marks the current row
  // The handler waits in the queue until Menu() opens the export window, and its click on the
  // button closes that window again.
  modals_.Push([&](QWidget& w) {
    auto* window = dynamic_cast<TTextOutSetF*>(&w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "CSV書き出し");
    window->Button1()->click();
  });
  Menu("TextOut2");
  // After a successful export the spoken caption is preceded by 保存 終わり, which was absent above.
  EXPECT_TRUE(SaysLastStarting("保存 終わり " + form.CaptionHyojiStr() + " "));
  std::filesystem::path folder = Docs() / "TESMA2TEXT" / "CSV" / "20050319_001";
  EXPECT_TRUE(std::filesystem::exists(folder / "20050319.csv"));
  // Both entries lie on the same day, so two lines prove that the mark decides what is exported
  // and not the date.
  EXPECT_EQ(SplitLines(Cp932Decode(test::ReadBytes(folder / "20050319.csv"))).size(), 2u) << "the header and one entry";

  Menu("TextOutView1");
  // The item opens the common folder above CSV, not the one just written.
  EXPECT_EQ(shell_.opened, (std::vector<std::string>{(Docs() / "TESMA2TEXT").string()}));
  EXPECT_TRUE(form.isVisible());
}

}  // namespace
}  // namespace tesma

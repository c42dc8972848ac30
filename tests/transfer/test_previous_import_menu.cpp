// The main window's items for the previous version's data, chosen as the user would.

#include <QCheckBox>
#include <QLineEdit>

#include "../main/main_form_fixture.h"
#include "common/sjis.h"
#include "main/sinki_data_sakusei_form.h"
#include "transfer/tesma1_data.h"

namespace tesma {
namespace {

class PreviousImportMenuTest : public MainFormTest {
 protected:
  std::filesystem::path Tesma1File() { return paths_.File(kTesma1FileName); }
  void WriteTesma1() {
    WriteFileAtomic(Tesma1File(), Cp932Encode(Tesma1TextOf({{"2005/03/19", "930", "2", "旧版の予定", "メモ"}})));
  }
  // Counts through a separate connection to the named data folder, so it works for a data set that
  // isn't current and after the program has ended.
  int Entries(const std::string& dataSet) {
    Connection db("check", program_ / "check.db");
    db.PointAt(paths_.DataFolder(dataSet));
    return db.Select("SELECT idNo FROM YoteiTable").RowCount();
  }
};

TEST_F(PreviousImportMenuTest, TheExporterIsStartedWithTheUserFolderAndWaitedFor) {
  MakeDataSet("仕事");
  // A stand-in for Quorex that notes its arguments.
  const std::filesystem::path quorex = paths_.ProgramFolder() / "Quorex";
  // The script writes each argument followed by | into Quorex.args next to itself, so the check
  // sees where one argument ends and the next begins.
  test::WriteBytes(quorex, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args\"\n");
  // The file needs the execute bit, or it couldn't be started as a program.
  std::filesystem::permissions(quorex, std::filesystem::perms::owner_all);
  shell_.runForReal = true;
  TForm1& form = Start();
  ASSERT_TRUE(form.Action("tesma1Henkan")->isEnabled());
  Menu("tesma1Henkan");
  // The file is read straight after Menu() without waiting, which works only if the menu item
  // itself waits for the exporter to finish.
  EXPECT_EQ(test::ReadBytes(paths_.ProgramFolder() / "Quorex.args"),
            "--data-dir|" + paths_.UserFolder().string() + "|");
  // Once the exporter is done the main window must be back in its normal state.
  EXPECT_TRUE(app_.session.mainKeysActive);
  EXPECT_TRUE(form.isVisible());
}

TEST_F(PreviousImportMenuTest, WithoutTheFileNothingChangesAndTheProgramGoesOn) {
  MakeDataSet("仕事");
  TForm1& form = Start();
  dialogs_.ExpectMessage("tesma1dat.txtがないので取り込めません");
  Menu("tesma1Tuika");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(Entries("仕事"), 0);
}

TEST_F(PreviousImportMenuTest, IntoTheCurrentDataSetThenTheProgramEnds) {
  // One entry is there beforehand, so the count of 2 at the end shows that the import adds to the
  // data set and doesn't replace it.
  MakeDataSet("仕事", {{20050319, 900, "今の予定"}});
  WriteTesma1();
  TForm1& form = Start();
  dialogs_.ExpectMessage("テスマ1の取り込みが完了しました\nテスマを終了します");
  Menu("tesma1Tuika");
  // The main window closes through the event loop, so the test waits up to five seconds for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
  EXPECT_FALSE(std::filesystem::exists(Tesma1File()));
  EXPECT_EQ(Entries("仕事"), 2);
}

TEST_F(PreviousImportMenuTest, IntoANewDataSetMadeWithTheNewDataSetWindow) {
  MakeDataSet("仕事");
  WriteTesma1();
  TForm1& form = Start();
  // The window handler, the question and the final message are all prepared before Menu(), which
  // runs through them in this order.
  modals_.Push([&](QWidget& window) {
    auto* sinki = dynamic_cast<TSinkiDataSakuseiF*>(&window);
    ASSERT_NE(sinki, nullptr);
    EXPECT_TRUE(sinki->CheckBox1()->isEnabled()) << "the current definitions may be taken over";
    Commit(sinki->Edit1(), QString::fromUtf8("旧版"));
    // Return in the name field is enough to accept the window and bring up the question.
    QTest::keyClick(sinki->Edit1(), Qt::Key_Return);
  });
  dialogs_.ExpectYesNo(true, "新規にデータを作成しますか");
  dialogs_.ExpectMessage("テスマ1の取り込みが完了しました\nテスマを終了します");
  Menu("tesma1Sinki");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
  EXPECT_EQ(Entries("旧版"), 1);
  EXPECT_EQ(Entries("仕事"), 0);
  // The new data set also becomes the one named in the settings file.
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kCurrentDataName), "旧版");
}

TEST_F(PreviousImportMenuTest, ANewDataSetGivenUpKeepsTheFileAndTheProgram) {
  MakeDataSet("仕事");
  WriteTesma1();
  TForm1& form = Start();
  // Escape closes the window without a name. No message is expected, since nothing was imported
  // and the program doesn't end.
  modals_.Push([&](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); });
  Menu("tesma1Sinki");
  EXPECT_TRUE(form.isVisible());
  // The file has to survive, or the user couldn't start the import again.
  EXPECT_TRUE(std::filesystem::exists(Tesma1File()));
  EXPECT_EQ(store_.CurrentDataName(), "仕事");
}

}  // namespace
}  // namespace tesma

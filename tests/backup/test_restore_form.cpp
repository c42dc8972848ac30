// The restore window opened from the main window's items: the backups it lists and reads, declining,
// and a restore that ends the program, after which the next start finds the restored data sets.

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../main/main_form_fixture.h"
#include "backup/backup.h"
#include "backup/restore_form.h"

namespace tesma {
namespace {

class RestoreFormTest : public MainFormTest {
 protected:
  // 仕事 backed up automatically at 10:00; 新規 made afterwards.
  TForm1& StartAfterBackup() {
    MakeDataSet("仕事", {{20050319, 930, "予定"}});
    BackupServices services{store_, paths_, dialogs_, clock_};
    AutoBackup(services);
    MakeDataSet("新規");
    Setting(haset::kCurrentDataName, "新規");
    return Start();
  }
  void OpenRestore(const std::string& item, const std::function<void(TRestoreF&)>& script) {
    modals_.Push([&](QWidget& window) {
      auto* restore = dynamic_cast<TRestoreF*>(&window);
      ASSERT_NE(restore, nullptr);
      script(*restore);
    });
    Menu(item);
  }
};

TEST_F(RestoreFormTest, WithoutBackupsTheMainWindowSaysSoAndOpensNothing) {
  MakeDataSet("仕事");
  Setting(haset::kCurrentDataName, "仕事");
  TForm1& form = Start();
  for (const char* item : {"Fukugen1", "Fukugen2"}) {
    SCOPED_TRACE(item);
    dialogs_.ExpectMessage("バックアップデータがありません");
    Menu(item);
    EXPECT_TRUE(form.isVisible());
  }
}

TEST_F(RestoreFormTest, DecliningLeavesEverythingAndTheReadingModeIsKept) {
  TForm1& form = StartAfterBackup();
  OpenRestore("Fukugen1", [&](TRestoreF& restore) {
    EXPECT_EQ(restore.windowTitle().toStdString(), "復元");
    EXPECT_EQ(restore.Memo1()->toPlainText().toStdString(), paths_.AutoBackupFolder().string());
    ASSERT_EQ(restore.ListBox1()->count(), 1);
    EXPECT_EQ(restore.ListBox1()->item(0)->text().toStdString(), "200503191000");
    EXPECT_TRUE(SaysLast("復元 復元元のフォルダの 文字入力 " + paths_.AutoBackupFolder().string()));
    Key(Qt::Key_Tab);
    EXPECT_TRUE(SaysLast("復元元の日付フォルダの 選択 2005年 3月19日10時 0分"));
    restore.Action("AsListed1")->trigger();
    EXPECT_TRUE(restore.Action("AsListed1")->isChecked());
    EXPECT_FALSE(restore.Action("DateReading1")->isChecked());
    Key(Qt::Key_Return);
    EXPECT_TRUE(SaysLast("復元元の日付フォルダの 選択 200503191000"));
    dialogs_.ExpectYesNo(false, "データ200503191000から復元しますか\n復元が完了するとテスマを終了します");
    restore.Button1()->click();
    EXPECT_TRUE(restore.isVisible());
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kRestoreListReading), "2");
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(std::filesystem::exists(paths_.DataFolder("新規")));
  EXPECT_EQ(store_.M1db().Folder(), paths_.DataFolder("新規"));
}

TEST_F(RestoreFormTest, ARestoreEndsTheProgramAndTheNextStartFindsTheRestoredSets) {
  TForm1& form = StartAfterBackup();
  app_.session.autoBackupOn = true;
  OpenRestore("Fukugen1", [&](TRestoreF& restore) {
    dialogs_.ExpectYesNo(true, "データ200503191000から復元しますか\n復元が完了するとテスマを終了します");
    restore.Button1()->click();
  });
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(app_.session.autoBackupOn);
  EXPECT_FALSE(std::filesystem::exists(paths_.DataFolder("新規")));

  // The next start: the data set named in Haset.ini is gone, so the first one there becomes current.
  form_.reset();
  TForm1& next = Start();
  EXPECT_TRUE(next.Ready());
  EXPECT_EQ(store_.CurrentDataName(), "仕事");
  EXPECT_EQ(next.ViewCount(), 1);
}

}  // namespace
}  // namespace tesma

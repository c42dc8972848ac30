// The backup window opened from the main window's item: its lists and readings, the destination and
// the two switches of its menu, and a backup made from it.

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../main/main_form_fixture.h"
#include "backup/backup.h"
#include "backup/backup_form.h"

namespace tesma {
namespace {

// Drives the real backup window through the main window's menu. A test queues a script for the
// modal window, and the script then presses keys, triggers actions and checks what was spoken
// while the window is open. Settings and files are mostly checked after it has closed.
class BackupFormTest : public MainFormTest {
 protected:
  // Both sets and the current name have to be in place before Start, which opens the main window
  // on 家族.
  TForm1& StartWithDataSets() {
    MakeDataSet("仕事", {{20050319, 930, "予定"}});
    MakeDataSet("家族");
    Setting(haset::kCurrentDataName, "家族");
    return Start();
  }
  // The script is queued before the menu item is chosen, because the modal window holds up the
  // call until it closes. It is captured by reference and so must run before this method returns.
  void OpenBackup(const std::function<void(TBackupF&)>& script) {
    modals_.Push([&](QWidget& window) {
      auto* backup = dynamic_cast<TBackupF*>(&window);
      // A failed assertion here leaves only the lambda, so the script does not run on a window of
      // another type.
      ASSERT_NE(backup, nullptr);
      script(*backup);
    });
    Menu("BackUp1");
  }
  std::filesystem::path BackUpPh() const { return paths_.File("BackUpPh"); }
};

TEST_F(BackupFormTest, TheFirstOpeningMakesBackUpPhAndABackupMadeThereLeavesTheMainWindowOnItsSet) {
  TForm1& form = StartWithDataSets();
  dialogs_.ExpectMessage("プログラムのあるフォルダにBackUpPh\nというバックアップ先のフォルダを作成します");
  OpenBackup([&](TBackupF& backup) {
    EXPECT_EQ(backup.windowTitle().toStdString(), "バックアップ");
    ASSERT_EQ(backup.ListBox1()->count(), 2);
    // The order of the two sets is not fixed by the test, so the expected speech is built from
    // whatever the list shows first.
    const std::string first = backup.ListBox1()->item(0)->text().toStdString();
    EXPECT_TRUE(SaysLast("バックアップ バックアップ元データ " + first));
    EXPECT_EQ(backup.Memo1()->toPlainText().toStdString(), BackUpPh().string());
    EXPECT_EQ(backup.ListBox2()->count(), 0);
    // Tab goes from the data set list to the destination and then to the list of backups, which
    // says なし when it is empty.
    Key(Qt::Key_Tab);
    EXPECT_TRUE(SaysLast("バックアップ先フォルダ " + BackUpPh().string()));
    Key(Qt::Key_Tab);
    EXPECT_TRUE(SaysLast("バックアップ先データ なし"));
    dialogs_.ExpectYesNo(true, "バックアップを実行しますか");
    backup.Button1()->click();
    // Once confirmed, the backup runs within the click and the window closes itself.
    EXPECT_FALSE(backup.isVisible());
  });
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kBackupFolder), BackUpPh().string());
  EXPECT_TRUE(std::filesystem::exists(BackUpPh() / "200503191000" / "仕事" / "YoteiTable.dat"));
  EXPECT_EQ(store_.M1db().Folder(), paths_.DataFolder("家族"));
  EXPECT_TRUE(form.isVisible());

  // The next opening lists that backup and reads it by its date, or as it is named.
  OpenBackup([&](TBackupF& backup) {
    ASSERT_EQ(backup.ListBox2()->count(), 1);
    Said();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(SaysLast("バックアップ先データ 2005年 3月19日10時 0分"));
    // Switching the reading changes only what is spoken: Return reads the same entry again, now as
    // 200503191000 instead of its date.
    backup.Action("AsListed1")->trigger();
    Key(Qt::Key_Return);
    EXPECT_TRUE(SaysLast("バックアップ先データ 200503191000"));
    backup.Action("AutoOff1")->trigger();
    // The two switches exclude each other: checking off unchecks on.
    EXPECT_TRUE(backup.Action("AutoOff1")->isChecked());
    EXPECT_FALSE(backup.Action("AutoOn1")->isChecked());
    // Declining the backup closes the window.
    dialogs_.ExpectYesNo(false, "バックアップを実行しますか");
    backup.Button1()->click();
  });
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kBackupListReading), "2");
  // Switching off has to reach both the stored setting, for later starts, and the running session.
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kAutoBackup), "しない");
  EXPECT_FALSE(app_.session.autoBackupOn);
}

TEST_F(BackupFormTest, AChosenDestinationThatDoesNotExistIsMadeOnlyWhenTheUserSaysSo) {
  StartWithDataSets();
  const std::filesystem::path chosen = paths_.File("外付け");
  Setting(haset::kBackupFolder, BackUpPh().string());
  // With the destination stored and present, opening the window has no new folder to announce, so
  // no message is queued.
  std::filesystem::create_directories(BackUpPh());
  OpenBackup([&](TBackupF& backup) {
    dialogs_.ExpectFolder(chosen.string());
    dialogs_.ExpectYesNo(false);
    // The count before the action is the index of the first prompt it shows. The assertion below
    // keeps that index within range.
    const std::size_t before = dialogs_.ShownPrompts().size();
    backup.Action("Folder1")->trigger();
    ASSERT_GT(dialogs_.ShownPrompts().size(), before);
    EXPECT_EQ(dialogs_.ShownPrompts()[before].title, "バックアップするドライブやフォルダの選択");
    EXPECT_FALSE(std::filesystem::exists(chosen));
    // After a No the earlier destination stays in the window, and the chosen folder is not made.
    EXPECT_EQ(backup.Memo1()->toPlainText().toStdString(), BackUpPh().string());

    dialogs_.ExpectFolder(chosen.string());
    dialogs_.ExpectYesNo(true);
    backup.Action("Folder1")->trigger();
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
    EXPECT_EQ(backup.Memo1()->toPlainText().toStdString(), chosen.string());
    EXPECT_TRUE(SaysLast("バックアップ先フォルダ " + chosen.string()));
    Key(Qt::Key_Escape);
  });
  // Choosing the folder is enough to store it: the window was left with Escape and no backup was
  // made.
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kBackupFolder), chosen.string());
}

}  // namespace
}  // namespace tesma

/*
 * Exercises backups of the dat folder end to end: how a backup is named from the clock, copied,
 * listed, thinned out and refused. The tests put data sets under the data root, queue the answers
 * and messages the dialogs should meet, run AutoBackup, ManualBackup or MakeBackup, and compare
 * the folders on disk with expected names or earlier snapshots. The clock is advanced by hand,
 * which makes folder names such as 202405060907 predictable. Expected prompts have to be queued
 * before the call that shows them. The last test forks a child that is killed in mid-copy, and the
 * parent inspects what stayed on disk.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backup_fixture.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/tesma_error.h"
#include "common/text.h"

namespace tesma {
namespace {

namespace fs = std::filesystem;
using test::BackupTest;
using test::Snapshot;

TEST(BackupNames, StampsReadingsAndWhichEntriesCount) {
  // Seconds are cut off, not rounded: 9:07:59 still gives 0907.
  EXPECT_EQ(DateStamp(FromLocal(2024, 5, 6, 9, 7, 59)), "202405060907");
  EXPECT_EQ(DateStamp(FromLocal(1999, 12, 31, 23, 59)), "199912312359");
  // A name is read by position: four characters for the year, then two each for month, day, hour
  // and minute, with numbers below ten padded by a space. Other characters do not make it fail: in
  // 2024ab0600x7 the month "ab" reads 0 and the minute "x7" reads 7. A name that ends early, such
  // as 20240506, reads 0 for hour and minute.
  const struct {
    const char* name;
    const char* reading;
  } readings[] = {
      {"202405060907", "2024年 5月 6日 9時 7分"},
      {"199912312359", "1999年12月31日23時59分"},
      {"2024ab0600x7", "2024年 0月 6日 0時 7分"},
      {"20240506", "2024年 5月 6日 0時 0分"},
  };
  for (const auto& r : readings) EXPECT_EQ(StampReading(r.name), r.reading) << r.name;
  // The second argument picks the reading: "1" speaks the date, "2" the name as it stands.
  EXPECT_EQ(BackupNameReading("202405060907", "1"), "2024年 5月 6日 9時 7分");
  EXPECT_EQ(BackupNameReading("202405060907", "2"), "202405060907");

  test::TempFolder folder;
  // These names separate the two listings. BackupList keeps a folder that is not named by digits,
  // メモ帳のフォルダです, but drops 12345678 and 2024.05.06.09. StampFolders keeps the names made of digits
  // alone, with 8 or 12 of them here, and drops the other two. Both results are sorted, and the
  // plain file written below is in neither.
  for (const char* name : {"202405060907", "202301010000", "メモ帳のフォルダです", "12345678", "2024.05.06.09"}) {
    fs::create_directories(folder / name);
  }
  test::WriteBytes(folder / "202401010000x", "a file, not a backup");
  EXPECT_EQ(BackupList(folder.Path()),
            (std::vector<std::string>{"202301010000", "202405060907", "メモ帳のフォルダです"}));
  EXPECT_EQ(StampFolders(folder.Path()), (std::vector<std::string>{"12345678", "202301010000", "202405060907"}));
  // A folder that does not exist gives an empty list instead of an exception.
  EXPECT_TRUE(BackupList(folder / "none").empty());
}

TEST_F(BackupTest, ABackupIsAWholeCheckedCopyOfDatNamedByItsMinute) {
  MakeDataSet("仕事", 300);
  MakeDataSet("家族", 20);
  test::WriteBytes(paths.DataRoot() / "メモ.txt", "dat に直接置いたファイル");
  // A journal left beside a table is not part of the copy.
  test::WriteBytes(paths.DataFolder("家族") / "YoteiTable.dat-journal", "");
  UseDataSet("仕事");
  const fs::path destination = paths.UserFolder() / "外付け";

  BackupResult result = MakeBackup(services, destination, false);
  ASSERT_EQ(result.outcome, BackupOutcome::Made);
  EXPECT_EQ(result.folder, destination / "202405060907");
  EXPECT_EQ(Entries(destination), (std::vector<std::string>{"202405060907"}));
  // The expected content is the live dat minus the journal, so the comparison also covers the
  // loose text file beside the data sets.
  auto source = Snapshot(paths.DataRoot());
  source.erase("家族/YoteiTable.dat-journal");
  EXPECT_EQ(Snapshot(result.folder), source);
  EXPECT_FALSE(fs::exists(result.folder / "家族" / "YoteiTable.dat-journal"));
  // Guards the comparison above: two snapshots that both missed the table would be equal as well.
  EXPECT_EQ(source.count("仕事/YoteiTable.dat"), 1u);
  // The main window goes on with the data set it showed.
  EXPECT_EQ(store.M1db().Folder(), paths.DataFolder("仕事"));
  EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable"), 300);
  // The copy spoke its progress up to the whole.
  ASSERT_EQ(dialogs.ProgressTitles(), (std::vector<std::string>{"バックアップ中"}));
  // Must stop the test when no step was recorded, because back() on an empty vector is undefined.
  ASSERT_FALSE(dialogs.ProgressSteps().empty());
  EXPECT_EQ(dialogs.ProgressSteps().back().done, dialogs.ProgressSteps().back().total);
  EXPECT_GT(dialogs.ProgressSteps().back().total, 0u);
}

TEST_F(BackupTest, ClosingMakesAFourthBackupAndOnlyThenDeletesTheOldest) {
  MakeDataSet("仕事", 10);
  const fs::path autoFolder = paths.AutoBackupFolder();
  for (const char* name : {"202405010900", "202405020900", "202405030900"}) MakeStampFolder(autoFolder, name);
  test::WriteBytes(autoFolder / "説明.txt", "files are never deleted");

  // A copy that is stopped half-way costs no backup.
  dialogs.CancelCopyAtStep(2);
  // The stop reaches the caller as a TesmaError. The folder still holds its three earlier backups
  // and no trace of the fourth, so deletion has to come after a finished copy.
  EXPECT_THROW(AutoBackup(services), TesmaError);
  EXPECT_EQ(Entries(autoFolder),
            (std::vector<std::string>{"202405010900", "202405020900", "202405030900", "説明.txt"}));

  // The cancellation applied to the first attempt only. This run completes, making four stamp
  // folders, and 202405010900 is removed to get back to three.
  AutoBackup(services);
  EXPECT_EQ(Entries(autoFolder),
            (std::vector<std::string>{"202405020900", "202405030900", "202405060907", "説明.txt"}));
  EXPECT_EQ(EntriesOf("仕事"), 10);
  // Compares the database contents of copy and original through dumps, not the bytes of the two
  // files.
  EXPECT_EQ(test::DumpDatabase(autoFolder / "202405060907" / "仕事" / "YoteiTable.dat"),
            test::DumpDatabase(paths.DataFolder("仕事") / "YoteiTable.dat"));
}

TEST_F(BackupTest, ClosingTwiceWithinAMinuteMakesNoneTheSecondTimeAndDeletesNone) {
  MakeDataSet("仕事", 10);
  const fs::path autoFolder = paths.AutoBackupFolder();
  AutoBackup(services);
  // With the backup just made there are now four stamp folders, one more than are kept. A run that
  // thinned out without making a backup would therefore show up in the snapshot.
  for (const char* name : {"202405010900", "202405020900", "202405030900"}) MakeStampFolder(autoFolder, name);
  const auto before = Snapshot(autoFolder);
  // Changes dat after the first backup, so that a second copy in the same minute could not go
  // unnoticed; the backup of the next minute has to contain this set.
  MakeDataSet("仕事2", 5);

  // 40 seconds stay within 09:07, and the further 20 below reach 09:08.
  clock.Advance(std::chrono::seconds(40));
  AutoBackup(services);
  EXPECT_EQ(Snapshot(autoFolder), before);
  // Still the one progress window of the first run: the second one ended before any copying began.
  EXPECT_EQ(dialogs.ProgressTitles().size(), 1u);

  // The next minute makes one again and leaves the newest three.
  clock.Advance(std::chrono::seconds(20));
  AutoBackup(services);
  // Five stamp folders are cut to three in one run, so more than one old backup can go at a time.
  EXPECT_EQ(Entries(autoFolder), (std::vector<std::string>{"202405030900", "202405060907", "202405060908"}));
  EXPECT_TRUE(fs::exists(autoFolder / "202405060908" / "仕事2" / "YoteiTable.dat"));
}

TEST_F(BackupTest, ABrokenDataSetStopsTheBackupAndEveryBrokenSetIsNamed) {
  MakeDataSet("壊れ", 400);
  Spoil(paths.DataFolder("壊れ") / "YoteiTable.dat");
  MakeDataSet("仕事", 10);
  // A folder without a table counts as broken too, just like the spoiled one.
  fs::create_directories(paths.DataFolder("空"));
  UseDataSet("仕事");
  // Named in file system order, as the check meets them.
  std::string broken;
  const std::string entries = FolderEntries(paths.DataRoot());
  // FieldOf counts from 1, and the bound 3 is the number of folders made above. The names are
  // joined by a bare comma, giving 壊れ,空 or 空,壊れ depending on the listing.
  for (int n = 1; n <= 3; ++n) {
    std::string name = FieldOf(entries, n);
    if (name != "仕事") broken += (broken.empty() ? "" : ",") + name;
  }
  const fs::path manual = paths.UserFolder() / "手動";
  WriteSetting(paths.HasetIni(), haset::kBackupFolder, manual.string());
  MakeStampFolder(manual, "202405010900");

  dialogs.ExpectMessage("(" + broken + ")のデータが破損してますのでオートバックアップができませんでした。");
  AutoBackup(services);
  // The check runs before anything is written, so not even the destination folder appears.
  EXPECT_FALSE(fs::exists(paths.AutoBackupFolder()));
  dialogs.ExpectMessage("(" + broken + ")のデータが破損してますのでバックアップができませんでした。");
  // The destination is returned even though no backup was made; the return value alone does not
  // tell success.
  EXPECT_EQ(ManualBackup(services), manual);
  EXPECT_EQ(Entries(manual), (std::vector<std::string>{"202405010900"}));
  EXPECT_TRUE(dialogs.ProgressTitles().empty());
  EXPECT_EQ(store.M1db().Folder(), paths.DataFolder("仕事"));
}

TEST_F(BackupTest, TheManualDestinationAndBackUpPh) {
  MakeDataSet("仕事", 3);
  const fs::path chosen = paths.UserFolder() / "選んだ";
  const struct {
    const char* what;
    std::vector<std::string> setup;  // entries of the chosen folder; "/" at the end makes a folder
    bool backUpPh;
  } cases[] = {
      {"a stray text file", {"202405010900/", "readme.txt"}, true},
      {"a folder not named by digits", {"写真/"}, true},
      {"only backups", {"202405010900/", "202405020900/"}, false},
      {"nothing", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder, otherwise the backup of the case before would count
    // among its entries.
    fs::remove_all(chosen);
    fs::create_directories(chosen);
    for (const std::string& entry : c.setup) {
      // A trailing slash is stripped before the folder is made: "写真/" becomes 写真. Entries must not
      // be empty, since back() needs a character.
      if (entry.back() == '/') {
        MakeStampFolder(chosen, entry.substr(0, entry.size() - 1));
      } else {
        test::WriteBytes(chosen / entry, "x");
      }
    }
    // Has to be written again in each round, because a case that falls back to BackUpPh changes
    // the stored destination.
    WriteSetting(paths.HasetIni(), haset::kBackupFolder, chosen.string());
    if (c.backUpPh)
      dialogs.ExpectMessage("バックアップ先フォルダに不必要なファイルがありますので BackUpPhフォルダを作成します");
    const fs::path used = ManualBackup(services);
    const fs::path expected = c.backUpPh ? chosen / "BackUpPh" : chosen;
    EXPECT_EQ(used, expected);
    EXPECT_EQ(ReadSetting(paths.HasetIni(), haset::kBackupFolder), expected.string());
    // The stamp is taken from the clock, so this must run before the minute is advanced.
    EXPECT_TRUE(fs::exists(expected / DateStamp(clock.Now()) / "仕事" / "YoteiTable.dat"));
    clock.Advance(std::chrono::minutes(1));
  }

  // No destination set: BackUpPh in the user folder, made, stored and announced.
  WriteSetting(paths.HasetIni(), haset::kBackupFolder, "");
  dialogs.ExpectMessage("プログラムのあるフォルダにBackUpPh\nというバックアップ先のフォルダを作成します");
  EXPECT_EQ(LoadBackupFolder(services), paths.UserFolder() / "BackUpPh");
  EXPECT_TRUE(fs::is_directory(paths.UserFolder() / "BackUpPh"));
  // No message is queued for the second call: the folder now comes from the stored setting.
  EXPECT_EQ(LoadBackupFolder(services), paths.UserFolder() / "BackUpPh");
}

TEST_F(BackupTest, ASecondManualBackupInTheSameMinuteAsksBeforeItReplacesTheFirst) {
  MakeDataSet("仕事", 3);
  const fs::path manual = paths.UserFolder() / "手動";
  WriteSetting(paths.HasetIni(), haset::kBackupFolder, manual.string());
  ManualBackup(services);
  const auto first = Snapshot(manual);
  // Making an existing set again adds to it, so dat now differs from the first backup and a
  // replacement can be told from the original.
  MakeDataSet("仕事", 4);

  dialogs.ExpectYesNo(false, "同じ時刻のバックアップがあります。置き換えますか");
  ManualBackup(services);
  EXPECT_EQ(Snapshot(manual), first);

  dialogs.ExpectYesNo(true, "同じ時刻のバックアップがあります。置き換えますか");
  ManualBackup(services);
  EXPECT_EQ(Entries(manual), (std::vector<std::string>{"202405060907"}));
  // A replacement is a full new copy equal to the present dat, not a merge into the earlier
  // folder.
  EXPECT_EQ(Snapshot(manual / "202405060907"), Snapshot(paths.DataRoot()));
  EXPECT_NE(Snapshot(manual), first);
}

TEST_F(BackupTest, ADestinationInsideDatAndAnEmptyDatAreRefused) {
  dialogs.ExpectMessage("バックアップするデータがありません");
  WriteSetting(paths.HasetIni(), haset::kBackupFolder, (paths.UserFolder() / "手動").string());
  ManualBackup(services);
  // With nothing to back up, the destination is not created either.
  EXPECT_FALSE(fs::exists(paths.UserFolder() / "手動"));

  MakeDataSet("仕事", 3);
  // Both dat itself and a folder below a data set are refused, as the copy would otherwise land
  // inside the tree being copied. The listing afterwards shows that x was not left behind.
  EXPECT_THROW(MakeBackup(services, paths.DataRoot(), false), TesmaError);
  EXPECT_THROW(MakeBackup(services, paths.DataFolder("仕事") / "x", false), TesmaError);
  EXPECT_EQ(Entries(paths.DataRoot()), (std::vector<std::string>{"仕事"}));
}

// Dialogs whose copy progress kills the program half-way through the copy.
class KillingDialogs final : public Dialogs {
 public:
  void Message(const std::string&, const std::string&) override {}
  bool YesNo(const std::string&, const std::string&) override { return false; }
  Answer YesNoCancel(const std::string&, const std::string&) override { return Answer::Cancel; }
  bool ChooseFolder(std::string&, const std::string&) override { return false; }
  std::string ChooseFile(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override {
    class KillHalfWay final : public CopyProgress {
     public:
      bool Step(const std::string&, std::uint64_t done, std::uint64_t total) override {
        // Fires at the first step past the half: with a total of 100, at 51 or more. SIGKILL
        // cannot be caught, so no destructor or cleanup code runs in the killed process.
        if (done > total / 2) raise(SIGKILL);
        return true;
      }
    };
    return std::make_unique<KillHalfWay>();
  }
};

// Collects the names that start with a dot, in directory order and unsorted. The folder must
// exist, or the iterator throws.
std::vector<std::string> Hidden(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().front() == '.') names.push_back(e.path().filename().string());
  }
  return names;
}

// kill -9 while the copy runs: the destination keeps its backups, and the next backup clears what the
// killed one left.
TEST_F(BackupTest, AKillDuringTheCopyLeavesNoHalfBackup) {
  MakeDataSet("仕事", 2000);
  MakeDataSet("家族", 2000);
  const fs::path autoFolder = paths.AutoBackupFolder();
  MakeStampFolder(autoFolder, "202405010900");
  const auto old = Snapshot(autoFolder / "202405010900");

  // The child gets its own copy of the memory but works on the same disk, so the parent keeps its
  // services intact and sees the files the child leaves.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KillingDialogs killing;
    BackupServices killed{store, paths, killing, clock};
    AutoBackup(killed);
    // Reached only if the kill did not happen. _exit keeps the child from running the rest of the
    // tests and the exit handlers, and the normal exit then fails the signal check in the parent.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(StampFolders(autoFolder), (std::vector<std::string>{"202405010900"}));
  EXPECT_EQ(BackupList(autoFolder), (std::vector<std::string>{"202405010900"}));
  // The unfinished copy stands under a name with a leading dot, which is why neither listing above
  // reports it as a backup.
  EXPECT_EQ(Hidden(autoFolder).size(), 1u);
  EXPECT_EQ(Snapshot(autoFolder / "202405010900"), old);

  AutoBackup(services);
  EXPECT_EQ(Entries(autoFolder), (std::vector<std::string>{"202405010900", "202405060907"}));
  EXPECT_EQ(Snapshot(autoFolder / "202405060907"), Snapshot(paths.DataRoot()));
  EXPECT_EQ(Snapshot(autoFolder / "202405010900"), old);
}

}  // namespace
}  // namespace tesma

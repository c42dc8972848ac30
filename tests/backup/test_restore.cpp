/*
 * Checks that a restore either replaces dat completely or leaves it as it was. The fixture makes
 * an automatic backup, changes dat afterwards and keeps a snapshot of both states, so a test can
 * tell restored data (backedUp) from untouched data (before). RestoreCon is then run through
 * success, refusal, broken sources, failures in mid-copy and a killed process. Besides the files,
 * the tests look at the open database connection and at names with a leading dot left in the user
 * folder. Unreadable files are simulated by giving up two capabilities for a while, so that the
 * tests also work as root.
 */
#include <linux/capability.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backup/restore.h"
#include "backup_fixture.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/text.h"

namespace tesma {
namespace {

namespace fs = std::filesystem;
using test::BackupTest;
using test::Snapshot;

// Root reads a file whatever its mode; without these two capabilities it meets the mode like anyone.
class WithoutReadOverride {
 public:
  // A pid of 0 in the header means the calling thread, and version 3 passes the sets as two 32-bit
  // halves, hence the arrays of two. Both capabilities have low numbers and sit in the first half.
  // Only the effective set is reduced; the permitted set stays, since without it the destructor
  // could not raise them again.
  WithoutReadOverride() {
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, reduced);
  }
  ~WithoutReadOverride() { syscall(SYS_capset, &header_, saved_); }
  // A copy would put the saved capabilities back when it is destroyed, while the original is still
  // meant to hold them down.
  WithoutReadOverride(const WithoutReadOverride&) = delete;
  WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
};

class RestoreTest : public BackupTest {
 protected:
  // 仕事 and 家族 backed up at 9:07 into AutoBackUp; afterwards 仕事 changes and 新規 is made.
  void SetUp() override {
    // Has to come first: the steps below use the paths, store and services of the base fixture.
    BackupTest::SetUp();
    MakeDataSet("仕事", 30);
    MakeDataSet("家族", 5);
    AutoBackup(services);
    // Taken before dat changes, so it equals the content of the backup.
    backedUp = Snapshot(paths.DataRoot());
    // Adds to the existing set: 30 entries in the backup, 37 in dat from here on.
    MakeDataSet("仕事", 7);
    MakeDataSet("新規", 3);
    UseDataSet("仕事");
    // Taken after the last change; tests that expect no effect compare dat with this.
    before = Snapshot(paths.DataRoot());
    source = RestoreSourceFolder(paths, 1);
  }
  std::string Question() const { return "データ202405060907から復元しますか\n復元が完了するとテスマを終了します"; }

  std::map<std::string, std::string> backedUp, before;
  fs::path source;
};

TEST_F(RestoreTest, ARestoreReplacesEveryDataSetAndTheNextStartFindsThem) {
  dialogs.ExpectYesNo(true, Question());
  EXPECT_EQ(RestoreCon(services, source, "202405060907"), RestoreOutcome::Restored);
  // Equality also proves that 新規, made after the backup, is gone: a restore replaces dat and does
  // not merge into it.
  EXPECT_EQ(Snapshot(paths.DataRoot()), backedUp);
  // The column widths went with the old data; the default definitions stay for new data sets.
  EXPECT_FALSE(fs::exists(paths.GridSizeDat()));
  EXPECT_TRUE(fs::exists(paths.ShippedFile("kihon.dat")));
  for (const std::string& name : Entries(paths.UserFolder())) EXPECT_NE(name.front(), '.') << name;
  // Nothing of dat is held open.
  EXPECT_FALSE(store.M1db().Connected());
  EXPECT_FALSE(store.M2db().Connected());

  // The next start: a new data module on the same folders.
  ScriptedDialogs nextDialogs;
  DataModule next(paths, nextDialogs, clock, PasswordCost::Minimum());
  std::vector<std::string> sets = next.DataSetList();
  // Sorted here because the comparison needs a fixed order.
  std::sort(sets.begin(), sets.end());
  EXPECT_EQ(sets, (std::vector<std::string>{"仕事", "家族"}));
  next.SetCurrentDataName("仕事");
  next.OpenDataSetDatabase();
  // 30 is the count at backup time; 37 would mean the old table was still in place.
  EXPECT_EQ(next.CountRows("SELECT * FROM YoteiTable"), 30);
  EXPECT_TRUE(next.CheckDataSet(paths.DataRoot(), "家族"));
}

TEST_F(RestoreTest, ARestoreWithoutAnyDatFolderPutsTheBackupInPlace) {
  // SetUp left 仕事 open, so the connection is closed before its files are deleted.
  store.M1db().Disconnect();
  std::filesystem::remove_all(paths.DataRoot());
  dialogs.ExpectYesNo(true, Question());
  EXPECT_EQ(RestoreCon(services, source, "202405060907"), RestoreOutcome::Restored);
  EXPECT_EQ(Snapshot(paths.DataRoot()), backedUp);
}

TEST_F(RestoreTest, DecliningOrABrokenBackupLeavesAllDataAsItWas) {
  dialogs.ExpectYesNo(false, Question());
  EXPECT_EQ(RestoreCon(services, source, "202405060907"), RestoreOutcome::Declined);
  EXPECT_EQ(Snapshot(paths.DataRoot()), before);
  // Declining must not cost the connection: the store is still open on the same set and can be
  // queried.
  EXPECT_EQ(store.M1db().Folder(), paths.DataFolder("仕事"));
  EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable"), 37);

  dialogs.ExpectMessage("復元するデータがありません");
  // A name that leads out of the source folder is treated as no backup at all, and no question is
  // asked.
  EXPECT_EQ(RestoreCon(services, source, "../dat"), RestoreOutcome::NothingToRestore);
  dialogs.ExpectMessage("復元するデータがありません");
  EXPECT_EQ(RestoreCon(services, RestoreSourceFolder(paths, 2), "202405060907"), RestoreOutcome::NothingToRestore);

  Spoil(source / "202405060907" / "家族" / "YoteiTable.dat");
  // An empty folder in the backup is reported like the spoiled set, so the message names 家族 and 空
  // in listing order.
  fs::create_directories(source / "202405060907" / "空");
  const std::string entries = FolderEntries(source / "202405060907");
  std::string broken;
  for (int n = 1; n <= FieldCount(entries); ++n) {
    if (FieldOf(entries, n) != "仕事") broken += (broken.empty() ? "" : ",") + FieldOf(entries, n);
  }
  dialogs.ExpectMessage("復元の" + broken + "テータが破損していますので復元できません。");
  EXPECT_EQ(RestoreCon(services, source, "202405060907"), RestoreOutcome::Broken);
  EXPECT_EQ(Snapshot(paths.DataRoot()), before);
  EXPECT_TRUE(fs::exists(paths.GridSizeDat()));
  EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable"), 37);
}

TEST_F(RestoreTest, ACopyThatFailsHalfWayLeavesTheOldDatWholeAndSaysSo) {
  const fs::path backup = source / "202405060907";
  const struct {
    const char* what;
    std::function<void()> spoil;
    std::function<void()> undo;
  } cases[] = {
      {"a file that cannot be read", [&] { fs::permissions(backup / "家族" / "kihon.dat", fs::perms::none); },
       [&] { fs::permissions(backup / "家族" / "kihon.dat", fs::perms::owner_all); }},
      {"the user stops the copy", [&] { dialogs.CancelCopyAtStep(3); }, [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.ExpectYesNo(true, Question());
    // Queued without a text, because the middle of the message depends on the error; its start and
    // its last sentence are checked below.
    dialogs.ExpectMessage();
    RestoreOutcome outcome;
    {
      // Limited to this block so that the capabilities are back before the cleanup and the checks.
      WithoutReadOverride asAnyUser;
      c.spoil();
      outcome = RestoreCon(services, source, "202405060907");
    }
    // Makes the file readable again, so that the second case can fail only through the cancelled
    // copy.
    c.undo();
    EXPECT_EQ(outcome, RestoreOutcome::Failed);
    const std::string said = dialogs.ShownPrompts().back().text;
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(said.rfind("復元できませんでした。\n", 0), 0u) << said;
    EXPECT_NE(said.find("\n元のデータはそのままです。"), std::string::npos) << said;
    EXPECT_EQ(Snapshot(paths.DataRoot()), before);
    EXPECT_TRUE(fs::exists(paths.GridSizeDat()));
    for (const std::string& name : Entries(paths.UserFolder())) EXPECT_NE(name.front(), '.') << name;
    EXPECT_EQ(store.M1db().Folder(), paths.DataFolder("仕事"));
    EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable"), 37);
  }
  // The copy did start: the failures were half-way, not before the first file.
  EXPECT_GE(dialogs.ProgressSteps().size(), 3u);
}

// kill -9 while the backup is being laid out: dat stays whole, and the next restore clears what the
// killed one left.
TEST_F(RestoreTest, AKillDuringTheRestoreLeavesDatWhole) {
  class KillHalfWay final : public Dialogs {
   public:
    void Message(const std::string&, const std::string&) override {}
    // Has to agree, or the restore would end at its question and never reach the copy.
    bool YesNo(const std::string&, const std::string&) override { return true; }
    Answer YesNoCancel(const std::string&, const std::string&) override { return Answer::Cancel; }
    bool ChooseFolder(std::string&, const std::string&) override { return false; }
    std::string ChooseFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override {
      class Kill final : public CopyProgress {
       public:
        bool Step(const std::string&, std::uint64_t done, std::uint64_t total) override {
          // Strikes at the first step beyond half of the total, with no chance for the process to
          // tidy up.
          if (done > total / 2) raise(SIGKILL);
          return true;
        }
      };
      return std::make_unique<Kill>();
    }
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KillHalfWay killing;
    BackupServices killed{store, paths, killing, clock};
    RestoreCon(killed, source, "202405060907");
    // A child that gets this far exits normally, which the parent's signal check reports as a
    // failure.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The copy was past its half when the process died, yet dat is unchanged: the backup is laid out
  // elsewhere before it takes the place of dat.
  EXPECT_EQ(Snapshot(paths.DataRoot()), before);

  dialogs.ExpectYesNo(true, Question());
  EXPECT_EQ(RestoreCon(services, source, "202405060907"), RestoreOutcome::Restored);
  EXPECT_EQ(Snapshot(paths.DataRoot()), backedUp);
  for (const std::string& name : Entries(paths.UserFolder())) EXPECT_NE(name.front(), '.') << name;
}

}  // namespace
}  // namespace tesma

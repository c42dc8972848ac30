/*
 * Checks the file helpers on real files in temporary folders: listing, dates, saving text, copying
 * and deleting trees, creating folders and replacing files. ShellCopy and ShellDelete return 0 or
 * an errno value and ask a CopyProgress before each item whether to go on, while the text and
 * folder writers raise TesmaError. Helpers build a small tree and compare two trees, and others
 * read file modes and the umask. Several tests check what must stay untouched, such as the target
 * of a link or the old file after a failed save. The umask tests change a setting of the whole
 * process and put it back at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <thread>
#include <vector>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"
#include "test_support.h"

namespace tesma {
namespace {

namespace fs = std::filesystem;

// Splits a comma list into a set; fields are numbered from 1. Order and duplicates are lost, so a
// test that cares about order compares the list itself.
std::set<std::string> ItemsOf(const std::string& list) {
  std::set<std::string> items;
  for (int i = 1; i <= FieldCount(list); ++i) items.insert(FieldOf(list, i));
  return items;
}

// What the file system itself lists, in its own order, for comparing the order of our lists.
std::vector<std::string> ListedOrder(const fs::path& folder, bool withHidden) {
  std::vector<std::string> names;
  // The order of a directory_iterator is unspecified, and it leaves out the . and .. entries. The
  // comparison relies on a folder that does not change being listed the same way twice.
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (withHidden || name.front() != '.') names.push_back(name);
  }
  return names;
}

// Builds the comma form the listing functions return. Names are not escaped, so test names must
// not hold a comma.
std::string Joined(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ",") + n;
  return list;
}

TEST(FolderEntries, ListsVisibleEntriesInFileSystemOrder) {
  test::TempFolder dir;
  // Enough names that a sorted list and the file system's order are all but certain to differ.
  std::vector<std::string> visible = {"予定.txt", "b", "a", "データ", "z9", "m", "c1", "ｱｲｳ", "x y"};
  for (const auto& n : visible) test::WriteBytes(dir / n, "1");
  fs::create_directory(dir / "dat");
  visible.push_back("dat");
  test::WriteBytes(dir / ".hidden", "1");
  fs::create_directory(dir / ".config");
  // A named pipe is neither a file nor a folder: AllEntries lists it, FolderEntries must not.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

  std::string list = FolderEntries(dir.Path());
  EXPECT_EQ(ItemsOf(list), std::set<std::string>(visible.begin(), visible.end()));
  std::vector<std::string> expected = ListedOrder(dir.Path(), false);
  // ListedOrder leaves out dot names only, so the pipe has to be taken from the expected list by
  // hand.
  std::erase(expected, "pipe");
  EXPECT_EQ(list, Joined(expected));

  std::string all = AllEntries(dir.Path());
  EXPECT_EQ(all, Joined(ListedOrder(dir.Path(), true)));
  EXPECT_EQ(ItemsOf(all).count(".hidden"), 1u);
  EXPECT_EQ(ItemsOf(all).count(".config"), 1u);
  EXPECT_EQ(ItemsOf(all).count("pipe"), 1u);
  EXPECT_EQ(ItemsOf(all).count("."), 0u);
  EXPECT_EQ(ItemsOf(all).count(".."), 0u);
}

TEST(FolderEntries, EmptyForAMissingOrEmptyFolderOrAFile) {
  test::TempFolder dir;
  EXPECT_EQ(FolderEntries(dir.Path()), "");
  EXPECT_EQ(AllEntries(dir.Path()), "");
  // A folder that is missing, a path that is a file and an empty folder give the same empty list,
  // so the result does not tell a caller which it was.
  EXPECT_EQ(FolderEntries(dir / "missing"), "");
  EXPECT_EQ(AllEntries(dir / "missing"), "");
  test::WriteBytes(dir / "file", "1");
  EXPECT_EQ(FolderEntries(dir / "file"), "");
  test::WriteBytes(dir / ".only-hidden", "1");
  EXPECT_EQ(FolderEntries(dir.Path()), "file");
}

TEST(FileDate, GivesTheLastModifiedTime) {
  test::TempFolder dir;
  test::WriteBytes(dir / "予定.txt", "x");
  Clock::TimePoint when = FromLocal(2012, 1, 5, 9, 30, 15);
  // File times have a clock of their own; from_sys converts the system time to it before it is set
  // on the file.
  fs::last_write_time(dir / "予定.txt", fs::file_time_type::clock::from_sys(when));
  EXPECT_EQ(FileDate(dir / "予定.txt"), when);
  LocalDateTime local = ToLocal(FileDate(dir / "予定.txt"));
  EXPECT_EQ(local.year, 2012);
  EXPECT_EQ(local.hour, 9);
  EXPECT_EQ(local.minute, 30);
  EXPECT_THROW(FileDate(dir / "missing"), TesmaError);
}

TEST(SaveText, WritesCp932WithCrLfAfterEveryLine) {
  test::TempFolder dir;
  struct Case {
    const char* text;
    const char* bytes;
  };
  // \n and \r\n each count as one line end and become \r\n. A last line without an end gets one, a
  // text that has it does not get a second, and an empty text writes an empty file.
  const Case cases[] = {
      {"予定\n会議\r\nｱ", "\x97\x5C\x92\xE8\r\n\x89\xEF\x8B\x63\r\n\xB1\r\n"},
      {"a\r\n", "a\r\n"},
      {"a\n\nb\n", "a\r\n\r\nb\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SaveText(dir / "out.txt", c.text);
    EXPECT_EQ(test::ReadBytes(dir / "out.txt"), c.bytes);
  }
  SaveText(dir / "out.txt", "old");
  // The emoji has no CP932 form. The text must be encoded before the file is replaced, so the old
  // content stays, with the line end added by the first save.
  EXPECT_THROW(SaveText(dir / "out.txt", "new😀"), TesmaError);
  EXPECT_EQ(test::ReadBytes(dir / "out.txt"), "old\r\n");
}

// Counts the files it is shown and stops when told.
class RecordingProgress : public CopyProgress {
 public:
  // stopAt is the number of the call, counted from 1, that answers no. The default of -1 matches
  // no count, so the work runs to its end.
  explicit RecordingProgress(int stopAt = -1) : stopAt_(stopAt) {}
  bool Step(const std::string& item, std::uint64_t done, std::uint64_t total) override {
    items.push_back(item);
    dones.push_back(done);
    lastTotal = total;
    // The item is stored before the answer is worked out, so the step that stops the work is among
    // the recorded items.
    return static_cast<int>(items.size()) != stopAt_;
  }
  std::vector<std::string> items;
  std::vector<std::uint64_t> dones;
  std::uint64_t lastTotal = 0;

 private:
  int stopAt_;
};

// A small data folder: Japanese names, a nested folder, an empty folder, a binary file.
void MakeTree(const fs::path& root) {
  fs::create_directories(root / "予定表" / "サブ");
  fs::create_directories(root / "空");
  test::WriteBytes(root / "kihon.dat", "\x97\x5C\x92\xE8\r\n");
  // The length is given because the data starts with a zero byte, at which a plain C string would
  // end.
  test::WriteBytes(root / "予定表" / "YoteiTable.dat", std::string("\0\x01\xFF", 3));
  test::WriteBytes(root / "予定表" / "サブ" / "メモ.txt", "memo");
}

// Compares the relative paths of both trees, so an entry missing on either side fails, then bytes
// and modification times of the files. Times of folders are not compared.
void ExpectSameTree(const fs::path& a, const fs::path& b) {
  std::set<std::string> inA, inB;
  for (const auto& e : fs::recursive_directory_iterator(a)) inA.insert(fs::relative(e.path(), a).string());
  for (const auto& e : fs::recursive_directory_iterator(b)) inB.insert(fs::relative(e.path(), b).string());
  EXPECT_EQ(inA, inB);
  for (const auto& rel : inA) {
    SCOPED_TRACE(rel);
    if (!fs::is_regular_file(a / rel)) continue;
    EXPECT_EQ(test::ReadBytes(a / rel), test::ReadBytes(b / rel));
    EXPECT_EQ(fs::last_write_time(a / rel), fs::last_write_time(b / rel));
  }
}

TEST(ShellCopy, CopiesATreeIntoAnExistingFolderOrAsANewName) {
  test::TempFolder dir;
  MakeTree(dir / "データ");
  fs::create_directory(dir / "バックアップ");

  RecordingProgress progress;
  // The target folder exists, so the copy is put inside it under the source's own name.
  EXPECT_EQ(ShellCopy(dir / "データ", dir / "バックアップ", &progress), 0);
  ExpectSameTree(dir / "データ", dir / "バックアップ" / "データ");
  EXPECT_EQ(progress.items.size(), 3u);  // one step per file, folders not counted
  EXPECT_EQ(progress.lastTotal, 3u);
  // done counts the files finished before the current one, so three files report 0, 1 and 2 and
  // not the total.
  EXPECT_EQ(progress.dones, (std::vector<std::uint64_t>{0, 1, 2}));

  EXPECT_EQ(ShellCopy(dir / "データ", dir / "複製"), 0);  // no such folder yet: the copy takes that name
  ExpectSameTree(dir / "データ", dir / "複製");

  // A second copy replaces the files and keeps what only the target has.
  test::WriteBytes(dir / "データ" / "kihon.dat", "new");
  test::WriteBytes(dir / "複製" / "only-here", "x");
  EXPECT_EQ(ShellCopy(dir / "データ", dir / "複製"), 0);  // an existing folder now: copied into it
  EXPECT_EQ(test::ReadBytes(dir / "複製" / "データ" / "kihon.dat"), "new");
  // Joining an empty name adds a separator at the end of the path. The source has one too, and
  // neither may change which folder is meant.
  EXPECT_EQ(ShellCopy(dir / "データ/", dir / "複製" / ""), 0);  // trailing separators name the same places
  EXPECT_EQ(test::ReadBytes(dir / "複製" / "only-here"), "x");
}

TEST(ShellCopy, CopiesASingleFileAndReplacesAnOldCopy) {
  test::TempFolder dir;
  test::WriteBytes(dir / "予定.txt", "v1");
  fs::create_directory(dir / "out");
  EXPECT_EQ(ShellCopy(dir / "予定.txt", dir / "out"), 0);
  EXPECT_EQ(test::ReadBytes(dir / "out" / "予定.txt"), "v1");
  test::WriteBytes(dir / "予定.txt", "v2");
  EXPECT_EQ(ShellCopy(dir / "予定.txt", dir / "out" / "予定.txt"), 0);
  EXPECT_EQ(test::ReadBytes(dir / "out" / "予定.txt"), "v2");
  EXPECT_EQ(ShellCopy(dir / "予定.txt", dir / "out" / "別名.txt"), 0);
  EXPECT_EQ(test::ReadBytes(dir / "out" / "別名.txt"), "v2");
  // The lists are equal only if nothing with a dot in front is in the folder, since AllEntries
  // shows such names and FolderEntries hides them.
  EXPECT_EQ(AllEntries(dir / "out"), FolderEntries(dir / "out"));  // no temporary file left behind
}

TEST(ShellCopy, ReportsFailuresAsErrnoValues) {
  test::TempFolder dir;
  MakeTree(dir / "src");
  EXPECT_EQ(ShellCopy(dir / "missing", dir / "out"), ENOENT);
  // Missing folders above the target are not created; the next check shows that not even the first
  // of them appears.
  EXPECT_EQ(ShellCopy(dir / "src", dir / "no" / "such" / "folder"), ENOENT);
  EXPECT_FALSE(fs::exists(dir / "no"));
  // Onto itself, or into its own tree, a copy would never end.
  EXPECT_EQ(ShellCopy(dir / "src", dir.Path()), EINVAL);
  EXPECT_EQ(ShellCopy(dir / "src", dir / "src" / "予定表"), EINVAL);
  EXPECT_EQ(ShellCopy(dir / "src", dir / "src" / "予定表" / "new"), EINVAL);
  EXPECT_FALSE(fs::exists(dir / "src" / "予定表" / "src"));
  EXPECT_FALSE(fs::exists(dir / "src" / "予定表" / "new"));
  EXPECT_EQ(ShellCopy(dir / "src" / "kihon.dat", dir / "src"), EINVAL);
  EXPECT_EQ(test::ReadBytes(dir / "src" / "kihon.dat"), "\x97\x5C\x92\xE8\r\n");
  // A file where the copy needs a folder.
  fs::create_directory(dir / "t");
  test::WriteBytes(dir / "t" / "src", "keep");
  // The copy needs a folder named src inside t, but a file has that name. It is reported and the
  // file keeps its content.
  EXPECT_EQ(ShellCopy(dir / "src", dir / "t"), ENOTDIR);
  EXPECT_EQ(test::ReadBytes(dir / "t" / "src"), "keep");
}

TEST(ShellCopy, NeverFollowsLinksOutOfTheTree) {
  test::TempFolder dir;
  fs::create_directories(dir / "outside");
  test::WriteBytes(dir / "outside" / "secret.txt", "secret");
  MakeTree(dir / "src");
  // One link has an absolute target and the other a relative one. Both must come out with the same
  // target text, so the relative one is not resolved on the way.
  fs::create_directory_symlink(dir / "outside", dir / "src" / "link");
  fs::create_symlink("../outside/secret.txt", dir / "src" / "file-link");

  EXPECT_EQ(ShellCopy(dir / "src", dir / "copy"), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "copy" / "link"));
  EXPECT_EQ(fs::read_symlink(dir / "copy" / "link"), dir / "outside");
  EXPECT_TRUE(fs::is_symlink(dir / "copy" / "file-link"));
  EXPECT_EQ(fs::read_symlink(dir / "copy" / "file-link"), "../outside/secret.txt");

  // A link in the target where the copy needs a folder is not written through.
  fs::create_directories(dir / "target" / "src");
  fs::create_directory_symlink(dir / "outside", dir / "target" / "src" / "予定表");
  // Only a failure is asked for, not a certain errno value. What matters is the next check:
  // nothing from the source's 予定表 has been written into outside through the link.
  EXPECT_NE(ShellCopy(dir / "src", dir / "target"), 0);
  EXPECT_EQ(AllEntries(dir / "outside"), "secret.txt");
}

TEST(ShellCopy, StopsWhenTheProgressSaysSo) {
  test::TempFolder dir;
  MakeTree(dir / "src");
  RecordingProgress progress(2);
  // The second call answers no before its file is copied, so two items are recorded but one file
  // exists. What was copied until then stays in place.
  EXPECT_EQ(ShellCopy(dir / "src", dir / "copy", &progress), ECANCELED);
  EXPECT_EQ(progress.items.size(), 2u);
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir / "copy")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(ShellDelete, RemovesExactlyThePathGiven) {
  test::TempFolder dir;
  MakeTree(dir / "データ");
  fs::create_directories(dir / "outside");
  test::WriteBytes(dir / "outside" / "keep.txt", "keep");
  fs::create_directory_symlink(dir / "outside", dir / "データ" / "予定表" / "link");
  // Its name begins with the name of the deleted folder, so it would go too if paths were matched
  // by their beginning.
  test::WriteBytes(dir / "データ2", "beside");

  RecordingProgress progress;
  EXPECT_EQ(ShellDelete(dir / "データ", &progress), 0);
  // symlink_status looks at the entry itself; fs::exists on the path alone follows a link and
  // would miss one whose target is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "データ")));
  EXPECT_EQ(progress.lastTotal, 4u);  // three files and the link
  EXPECT_EQ(test::ReadBytes(dir / "outside" / "keep.txt"), "keep");
  EXPECT_EQ(test::ReadBytes(dir / "データ2"), "beside");

  EXPECT_EQ(ShellDelete(dir / "データ2"), 0);
  EXPECT_FALSE(fs::exists(dir / "データ2"));
  EXPECT_EQ(ShellDelete(dir / "missing"), ENOENT);

  // A link given by name is removed, not what it points to.
  fs::create_directory_symlink(dir / "outside", dir / "alias");
  EXPECT_EQ(ShellDelete(dir / "alias"), 0);
  EXPECT_EQ(test::ReadBytes(dir / "outside" / "keep.txt"), "keep");

  MakeTree(dir / "tree");
  // A path ending in .. or . would delete a folder other than the one its text seems to name:
  // tree/.. is the whole temporary folder.
  EXPECT_EQ(ShellDelete(dir / "tree" / ".."), EINVAL);
  EXPECT_EQ(ShellDelete(dir / "tree" / "."), EINVAL);
  EXPECT_EQ(ShellDelete(""), EINVAL);
  // Runs against the real root of the file system, so the refusal has to come before a single
  // entry is removed.
  EXPECT_EQ(ShellDelete("/"), EINVAL);
  EXPECT_TRUE(fs::exists(dir / "tree" / "kihon.dat"));
  // A separator at the end is allowed, in contrast to the dot names above.
  EXPECT_EQ(ShellDelete((dir / "tree").string() + "/"), 0);
  EXPECT_FALSE(fs::exists(dir / "tree"));
  EXPECT_TRUE(fs::exists(dir / "outside" / "keep.txt"));
}

TEST(ShellDelete, StopsWhenTheProgressSaysSo) {
  test::TempFolder dir;
  MakeTree(dir / "tree");
  RecordingProgress progress(1);
  // The very first step answers no, so the delete ends with ECANCELED and the tree's own folder
  // must still be there.
  EXPECT_EQ(ShellDelete(dir / "tree", &progress), ECANCELED);
  EXPECT_TRUE(fs::exists(dir / "tree"));
}

TEST(OsName, FollowsTheVersionTable) {
  struct Case {
    int major, minor;
    bool nineX;
    const char* name;
  };
  // For major 4 the flag picks the family: 4.10 is Windows_98 with it and Windows_NT_4.0 without.
  // Under majors 3 and 4 without the flag, both minors tried give the same name. A known major
  // with an unlisted minor gives an empty text.
  const Case cases[] = {
      {3, 51, false, "Windows_NT_3.51"},
      {3, 10, false, "Windows_NT_3.51"},
      {4, 0, true, "Windows_95"},
      {4, 10, true, "Windows_98"},
      {4, 90, true, "Windows_Me"},
      {4, 3, true, ""},
      {4, 0, false, "Windows_NT_4.0"},
      {4, 10, false, "Windows_NT_4.0"},
      {5, 0, false, "Windows_2000"},
      {5, 1, false, "Windows_XP"},
      {5, 2, false, ""},
      {6, 0, false, "Windows_Vista"},
      {6, 1, false, "Windows_Vista以降"},
      {6, 2, false, ""},
      {6, 3, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + (c.nineX ? " 9x" : " NT"));
    EXPECT_EQ(OsNameOf(c.major, c.minor, c.nineX, 0), c.name);
  }
  // A major outside the table gives the unknown text with the last argument in decimal. For the
  // known versions above that argument is 0 and does not show.
  EXPECT_EQ(OsNameOf(10, 0, false, 0x4A61000A), "不明 Version = 1247870986");
  EXPECT_EQ(OsNameOf(2, 0, false, 7), "不明 Version = 7");
  EXPECT_EQ(OsName(), "");
}

}  // namespace
}  // namespace tesma

namespace tesma {
namespace {

TEST(EnsureWritableFolder, MakesTheFoldersAndNamesTheFolderAndTheCauseWhenItCannot) {
  test::TempFolder root;
  EnsureWritableFolder(root / "a/b/c");
  EXPECT_TRUE(std::filesystem::is_directory(root / "a/b/c"));
  EnsureWritableFolder(root / "a/b/c");  // already there

  test::WriteBytes(root / "file", "x");
  // The first path is a file itself, the second has a file as its parent. Both must give the same
  // cause, and the message names the folder that was asked for, not the file in the way.
  for (const char* folder : {"file", "file/sub"}) {
    SCOPED_TRACE(folder);
    try {
      EnsureWritableFolder(root / folder);
      ADD_FAILURE() << "no error";
    } catch (const TesmaError& e) {
      EXPECT_EQ(std::string(e.what()),
                "フォルダ " + (root / folder).string() + " を作れません (同じ名前のファイルがあります)");
    }
  }
  if (geteuid() != 0) {  // the super-user may write anywhere
    std::filesystem::create_directories(root / "locked");
    // Without the write bit the folder exists but nothing can be created in it, which is a
    // different message from the one for a folder that cannot be made.
    std::filesystem::permissions(root / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    try {
      EnsureWritableFolder(root / "locked");
      ADD_FAILURE() << "no error";
    } catch (const TesmaError& e) {
      EXPECT_EQ(std::string(e.what()),
                "フォルダ " + (root / "locked").string() + " に書き込めません (書き込みの権限がありません)");
    }
    std::filesystem::permissions(root / "locked", std::filesystem::perms::owner_all);
  }
  EXPECT_EQ(SystemErrorText(ENOSPC), "ディスクの空きがありません");
}

}  // namespace
}  // namespace tesma

namespace tesma {
namespace {

// The mask removes the file type and keeps the permission bits with the three special ones. If
// stat fails, the check reports it and the zeroed struct gives mode 0.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The umask of the process as the kernel keeps it, read without changing it.
std::string UmaskNow() {
  // umask() can report the old value only by setting a new one, so the Umask line of the Linux
  // status file is read instead. The whole line is returned, which is enough to compare, and an
  // empty string if there is none.
  std::string status = test::ReadBytes("/proc/self/status");
  std::size_t at = status.find("Umask:");
  return at == std::string::npos ? std::string() : status.substr(at, status.find('\n', at) - at);
}

// Sets the umask for the length of a scope and restores it even when an ASSERT leaves the test
// early. Copying is deleted, since each copy would restore the mask at a time of its own.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(umask(mask)) {}
  ~UmaskScope() { umask(old_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t old_;
};

TEST(WriteFileAtomic, NewFilesFollowTheUmaskOrStayPrivateAndReplacedFilesKeepTheirMode) {
  test::TempFolder dir;
  UmaskScope mask(027);
  const std::string expectedUmask = UmaskNow();
  // An empty value would equal each later empty reading, and the watcher could then not notice a
  // change.
  ASSERT_NE(expectedUmask, "");
  // The umask is the whole process's: a writer must never change it, not even for a moment, while other
  // threads make files.
  std::atomic<bool> writing{true};
  std::atomic<bool> changed{false};
  // The watcher samples the umask over and over while 200 files are written, as a change for a
  // moment inside one write would hardly be seen. Both flags are atomic because two threads use
  // them.
  std::thread watcher([&] {
    while (writing) {
      if (UmaskNow() != expectedUmask) changed = true;
    }
  });
  for (int i = 0; i < 200; ++i) WriteFileAtomic(dir / ("n" + std::to_string(i)), "x");
  // Cleared before join, or the watcher would keep looping and join would not return.
  writing = false;
  watcher.join();
  EXPECT_FALSE(changed);

  struct Case {
    const char* name;
    NewFileMode newMode;
    mode_t before;  // 0: no file yet
    mode_t after;
  };
  // With umask 027 a shared new file gets 0666 without those bits, 0640, and a private one 0600.
  // If a file is already there, its mode wins over the requested one in both directions: 0644
  // stays although Private is asked for, and 0600 stays although Shared is.
  const Case cases[] = {
      {"shared", NewFileMode::Shared, 0, 0640},
      {"private", NewFileMode::Private, 0, 0600},
      {"kept", NewFileMode::Private, 0644, 0644},
      {"narrow", NewFileMode::Shared, 0600, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir / c.name;
    if (c.before != 0) {
      test::WriteBytes(file, "old");
      // chmod sets the bits exactly, without the umask that applies when a file is created.
      chmod(file.c_str(), c.before);
    }
    WriteFileAtomic(file, "new", c.newMode);
    EXPECT_EQ(ModeOf(file), c.after);
    EXPECT_EQ(test::ReadBytes(file), "new");
  }
}

TEST(CreatePrivateFolder, MakesTheFolderTheUsersAloneAndLeavesOneThatIsThere) {
  test::TempFolder root;
  UmaskScope mask(022);
  // The result is an error code, so false means that it worked.
  EXPECT_FALSE(CreatePrivateFolder(root / "user/dat"));
  EXPECT_EQ(ModeOf(root / "user/dat"), 0700u);
  EXPECT_EQ(ModeOf(root / "user"), 0755u);  // the folders above take the umask

  std::filesystem::create_directory(root / "open");
  chmod((root / "open").c_str(), 0755);
  EXPECT_FALSE(CreatePrivateFolder(root / "open"));
  // A folder that is already there counts as success and keeps its mode; it is not narrowed to
  // 0700.
  EXPECT_EQ(ModeOf(root / "open"), 0755u);

  test::WriteBytes(root / "file", "x");
  EXPECT_EQ(CreatePrivateFolder(root / "file"), std::errc::file_exists);
}

}  // namespace
}  // namespace tesma

// Installing a setup item into a folder: what is copied over what, the dictionary as a whole, the
// exclusion list, the user's write bit and the .desktop shortcuts.

#include <gtest/gtest.h>

#include <chrono>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "setup/exclusion_list.h"
#include "setup/install.h"
#include "speech/scripted_dialogs.h"
#include "test_support.h"

namespace tesma::setup {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Writes a file and makes it look age hours old. The default is now; the tests use 72h where the
// two copies must fall on different days.
void Write(const fs::path& file, const std::string& text, std::chrono::hours age = 0h) {
  fs::create_directories(file.parent_path());
  test::WriteBytes(file, text);
  // Has to follow the write, which would set the time back to now.
  fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

// Makes a dictionary with the date that decides about replacing it, and a marker file named extra.
// The marker shows afterwards which dictionary is in place.
void WriteDic(const fs::path& folder, const std::string& date, const std::string& extra) {
  Write(folder / "dic" / "ver.ini", Cp932Encode("[郵便番号]\r\nhizuke=" + date + "\r\n"));
  Write(folder / "dic" / extra, extra);
}

// A missing file gives a text no test file contains, so it cannot be confused with an empty one.
std::string Text(const fs::path& file) { return fs::exists(file) ? test::ReadBytes(file) : "<none>"; }

// Fixture with a small medium, a home folder and a parsed shortcut description. Each test fills
// Source, and Target where needed, and then calls Install.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.setupFolder = folder_ / "medium";
    environment_.home = folder_ / "home";
    environment_.shortcuts = {folder_ / "home/Desktop", folder_ / "home/apps", folder_ / "home/apps/programs"};
    fs::create_directories(environment_.setupFolder);
    // The key must be the same as the one the list is written with on the next line, since the
    // install reads it from this file to open the list.
    test::WriteBytes(environment_.setupFolder / kSetupIni, Cp932Encode("[除外リスト]\r\n鍵=hlvxkey\r\n"));
    WriteExclusionList(environment_.setupFolder / kExclusionFile, {"Haset.ini", "tango.txt"}, "hlvxkey");
    // One desktop shortcut and two for the start menu, where the entry 1= names a subfolder. The
    // second program path uses a backslash, to show that it becomes a slash in the shortcut.
    ini_ = ParseShortcutIni(
        {"[AppPh]", "0=テスマ2", "[デスクトップ]", "ShortCut1=テスマ2,tesma2", "", "[スタートメニュー]", "1=テスマ",
         "ShortCut1=テスマ2,tesma2", "ShortCut2=変換,bin\\Quorex", ""},
        "");
  }
  fs::path Source() const { return environment_.setupFolder / "テスマ2/Program"; }
  fs::path Target() const { return environment_.home / "テスマ2"; }
  // The three flags choose the shortcut places, the desktop first.
  void Install(std::array<bool, 3> checked = {true, true, true}) {
    InstallItem(environment_.setupFolder / "テスマ2", ini_, checked, environment_, Target(), dialogs_);
  }

  test::TempFolder folder_;
  SetupEnvironment environment_;
  ShortcutIni ini_;
  ScriptedDialogs dialogs_;
};

TEST_F(InstallTest, AnUpdateReplacesOnlyOlderFilesAndNeverTheUsersOwn) {
  Write(Source() / "tesma2", "new program");
  // One hour older than the installed copy. Dates are compared by day, and even when the hour
  // crosses midnight the source falls on the earlier day, so the outcome does not depend on when
  // the test runs.
  Write(Source() / "kihon.dat", "new kihon", 1h);
  Write(Source() / "Calender.txt", "new calendar", 72h);
  Write(Source() / "Haset.ini", "shipped settings");
  Write(Source() / "tango.txt", "shipped words");
  Write(Source() / "Wave/alarm1.wav", "new wave");
  Write(Source() / "Wave/alarm2.wav", "second wave");
  Write(Source() / "規定定義/a.dat", "predefined");

  Write(Target() / "tesma2", "old program", 72h);
  Write(Target() / "kihon.dat", "installed kihon today");  // the same day as the source's
  Write(Target() / "Calender.txt", "newer installed calendar");
  // By its date alone this file would be replaced, being three days older than the shipped one.
  // That it survives is due to the exclusion list.
  Write(Target() / "Haset.ini", "the user's settings", 72h);
  Write(Target() / "Wave/alarm1.wav", "old wave", 72h);
  // Has no counterpart in the source, so it would disappear if the folder were replaced instead of
  // merged.
  Write(Target() / "Wave/mine.wav", "the user's wave", 72h);
  Install();

  EXPECT_EQ(Text(Target() / "tesma2"), "new program");
  EXPECT_EQ(Text(Target() / "kihon.dat"), "installed kihon today") << "the same day is no later day";
  EXPECT_EQ(Text(Target() / "Calender.txt"), "newer installed calendar");
  EXPECT_EQ(Text(Target() / "Haset.ini"), "the user's settings") << "excluded, though older";
  EXPECT_EQ(Text(Target() / "tango.txt"), "<none>") << "excluded names are never copied";
  EXPECT_EQ(Text(Target() / "Wave/alarm1.wav"), "new wave");
  EXPECT_EQ(Text(Target() / "Wave/alarm2.wav"), "second wave");
  EXPECT_EQ(Text(Target() / "Wave/mine.wav"), "the user's wave") << "a folder is merged into";
  EXPECT_EQ(Text(Target() / "規定定義/a.dat"), "predefined");
  EXPECT_TRUE(fs::exists(Target() / "portable"));
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());
  EXPECT_EQ(dialogs_.ProgressTitles(), (std::vector<std::string>{"インストール"})) << "one progress for it all";
}

// All files are written at the same moment, so their own dates cannot decide; the hizuke value
// does. An equal date counts as not newer. With no dictionary installed, even an empty source date
// leads to a copy.
TEST_F(InstallTest, TheDictionaryIsReplacedWholeOnlyWhenItsDateIsNewer) {
  struct Case {
    const char* source;
    const char* installed;  // nullptr: no dic installed
    bool replaced;
  };
  const Case cases[] = {{"20240101", "20230101", true},
                        {"20240101", "20240101", false},
                        {"20230101", "20240101", false},
                        {"20240101", nullptr, true},
                        {"", nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " over " + (c.installed ? c.installed : "none"));
    // Clears what the last case left on both sides. The exclusion list and its key lie one level
    // higher and stay, as each install needs them.
    fs::remove_all(folder_ / "medium/テスマ2");
    fs::remove_all(Target());
    WriteDic(Source(), c.source, "new.txt");
    fs::create_directories(Target());
    if (c.installed) WriteDic(Target(), c.installed, "old.txt");
    Install();
    EXPECT_EQ(fs::exists(Target() / "dic/new.txt"), c.replaced);
    // The old marker remains only if a dictionary was there and was kept. After a replacement it
    // must be gone, which a merge would not achieve.
    EXPECT_EQ(fs::exists(Target() / "dic/old.txt"), c.installed && !c.replaced) << "replaced as a whole";
  }
}

TEST_F(InstallTest, ShortcutsAreDesktopEntriesAndTheClearedPlaceGetsNone) {
  Write(Source() / "tesma2", "program");
  Install({false, true, true});
  EXPECT_FALSE(fs::exists(environment_.shortcuts.desktop / "テスマ2.desktop"));
  // The start menu entry 1=テスマ becomes a folder below the applications folder, and the shortcut's
  // name becomes the file name.
  const fs::path entry = environment_.shortcuts.applications / "テスマ" / "テスマ2.desktop";
  EXPECT_EQ(Text(entry), "[Desktop Entry]\nType=Application\nName=テスマ2\nExec=\"" + (Target() / "tesma2").string() +
                             "\"\nPath=" + Target().string() + "\nTerminal=false\n");
  EXPECT_NE((fs::status(entry).permissions() & fs::perms::owner_exec), fs::perms::none);
  EXPECT_TRUE(fs::exists(environment_.shortcuts.applications / "テスマ" / "変換.desktop"));
  // The source has no bin/Quorex, so the shortcut is written without its program being there. The
  // backslash from the description has become a slash.
  EXPECT_NE(
      Text(environment_.shortcuts.applications / "テスマ" / "変換.desktop").find((Target() / "bin/Quorex").string()),
      std::string::npos);

  // Installs again over the existing target, now with the desktop flag set, and the entry left out
  // before is added.
  Install();
  EXPECT_TRUE(fs::exists(environment_.shortcuts.desktop / "テスマ2.desktop"));
}

// The line break is removed from the name, or it would start a new line in the entry. In Exec a
// dollar sign and a quote each get two backslashes in the file: reading the entry turns the pair
// into one, and that one escapes the character inside the quotes. Path takes the folder as it is,
// spaces included.
TEST_F(InstallTest, ExecQuotesWhatTheDesktopWouldOtherwiseSplitOrExpand) {
  EXPECT_EQ(DesktopEntryText("a\nb", "/x y/$HOME\"p", "/x y"),
            "[Desktop Entry]\nType=Application\nName=ab\nExec=\"/x y/\\\\$HOME\\\\\"p\"\nPath=/x y\nTerminal=false\n");
}

// All three sources are read-only. The two data files gain the owner's write bit, the one with an
// upper-case extension as well, while the program keeps the mode it came with.
TEST_F(InstallTest, TheUsersFilesBecomeWritableByTheirOwner) {
  Write(Source() / "kihon.dat", "k");
  Write(Source() / "Calender.TXT", "c");
  Write(Source() / "tesma2", "p");
  for (const char* name : {"kihon.dat", "Calender.TXT", "tesma2"}) {
    fs::permissions(Source() / name, fs::perms::owner_read | fs::perms::group_read);
  }
  Install();
  auto writable = [&](const char* name) {
    return (fs::status(Target() / name).permissions() & fs::perms::owner_write) != fs::perms::none;
  };
  EXPECT_TRUE(writable("kihon.dat"));
  EXPECT_TRUE(writable("Calender.TXT"));
  EXPECT_FALSE(writable("tesma2"));
}

// The target folder is made before the list is read, so it exists after the failure, but neither
// the program nor the portable marker has been written.
TEST_F(InstallTest, WithoutTheExclusionListNothingIsCopied) {
  Write(Source() / "tesma2", "program");
  fs::remove(environment_.setupFolder / kExclusionFile);
  EXPECT_THROW(Install(), TesmaError);
  EXPECT_TRUE(fs::is_directory(Target()));
  EXPECT_FALSE(fs::exists(Target() / "tesma2"));
  EXPECT_FALSE(fs::exists(Target() / "portable"));
}

TEST_F(InstallTest, TheStandardFolderLiesInTheHomeFolder) {
  EXPECT_EQ(StandardInstallFolder(ini_, "/home/u"), fs::path("/home/u/テスマ2"));
  // Numbered entries are nested folders: 1=a and 2=b give a/b below the home folder.
  EXPECT_EQ(StandardInstallFolder(ParseShortcutIni({"[AppPh]", "1=a", "2=b"}, ""), "/home/u"), fs::path("/home/u/a/b"));
  // A missing file has the day -1, below the day of a file written today, so it compares as older.
  EXPECT_EQ(FileDay(folder_ / "missing"), -1);
}

}  // namespace
}  // namespace tesma::setup

/*
 * Checks where shipped files, user files, temporary files and documents are looked for, and how
 * other programs are started and files or addresses opened. The path tests set environment
 * variables for one scope, so the machine's own settings do not decide the result. The process
 * tests run /bin/sh scripts that leave a file as their last step, so the file's presence tells
 * whether a script has ended. One QCoreApplication lives through the whole run, because timers and
 * event handling need it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "common/desktop_open.h"
#include "common/paths.h"
#include "common/process_shell.h"
#include "test_support.h"

namespace tesma {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// gtest calls SetUp before the first test and TearDown after the last, so the application object
// is gone before static objects are destroyed.
class CoreApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // QCoreApplication keeps referring to argc and argv for as long as it lives, so they must
    // outlast this call.
    static int argc = 1;
    static char name[] = "test_common_paths_shell";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QCoreApplication> app_;
};
// Runs during static initialisation, which registers the environment before main starts the tests.
// gtest takes ownership of the object and deletes it.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new CoreApplication);

// Sets an environment variable for one scope (unset when value is nullopt).
class ScopedEnv {
 public:
  // The old value is copied before the change, since setenv may invalidate the pointer from
  // getenv. A variable that was not set stays nullopt, which keeps it apart from one set to an
  // empty text.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // Objects for the same variable may be nested: they go in reverse order, so each brings back the
  // value it found.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Not copied, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Paths, EverythingLiesBesideTheProgram) {
  Paths paths("/opt/テスマ2");
  // The text form ends in exactly one slash, whether or not the given folder had one.
  EXPECT_EQ(paths.ProgramFolderText(), "/opt/テスマ2/");
  EXPECT_EQ(Paths("/opt/t/").ProgramFolderText(), "/opt/t/");
  EXPECT_EQ(paths.UserFileLocation("tango.txt"), std::filesystem::path("/opt/テスマ2"));
  EXPECT_EQ(paths.UserDataFolderLocation(), std::filesystem::path("/opt/テスマ2/dat"));
  EXPECT_EQ(paths.DataFolder("仕事"), std::filesystem::path("/opt/テスマ2/dat/仕事"));
  // The running test program itself lies in the folder found for it.
  EXPECT_TRUE(std::filesystem::exists(Paths::RunningProgramFolder() / "test_common_paths_shell"));
}

TEST(Paths, TheUserFilesGoToTheXdgDataFolderUnlessTheProgramFolderIsPortable) {
  test::TempFolder root;
  const std::filesystem::path program = root / "lib";
  std::filesystem::create_directories(program);
  // With XDG_DATA_HOME unset, the user folder must come from HOME, which points into the test
  // folder.
  ScopedEnv home("HOME", (root / "home").string()), data("XDG_DATA_HOME", std::nullopt);

  Paths installed = Paths::ForProgram(program);
  EXPECT_EQ(installed.ProgramFolder(), program);
  EXPECT_EQ(installed.UserFolder(), root / "home/.local/share/tesma2");
  // Shipped files from the program, the user's own from the user folder.
  EXPECT_EQ(installed.WaveFolder(), program / "Wave");
  EXPECT_EQ(installed.PredefinedFolder(), program / "規定定義");
  EXPECT_EQ(installed.ShippedFile("Calender.txt"), program / "Calender.txt");
  EXPECT_EQ(installed.HasetIni(), root / "home/.local/share/tesma2/Haset.ini");
  EXPECT_EQ(installed.DataFolder("仕事"), root / "home/.local/share/tesma2/dat/仕事");
  EXPECT_EQ(installed.TempFolder(), root / "home/.local/share/tesma2/temp");
  EXPECT_EQ(installed.UserFileLocation("tango.txt"), root / "home/.local/share/tesma2");
  {
    // This value and the one set over it below both go at the end of the block, which leaves the
    // variable unset again.
    ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").string());
    EXPECT_EQ(Paths::ForProgram(program).UserFolder(), root / "xdg/tesma2");
    ScopedEnv relative("XDG_DATA_HOME", "relative/path");  // not absolute: ignored
    EXPECT_EQ(Paths::ForProgram(program).UserFolder(), root / "home/.local/share/tesma2");
  }
  // --data-dir wins over everything.
  EXPECT_EQ(Paths::ForProgram(program, root / "profile").UserFolder(), root / "profile");

  // A folder copied from an older installation, or one the setup program marked, keeps its files.
  for (const char* marker : {"portable", "Haset.ini", "dat/"}) {
    SCOPED_TRACE(marker);
    // Each marker gets a folder of its own, so that one marker cannot make the next case pass.
    const std::filesystem::path folder = root / "portable" / marker;
    std::filesystem::create_directories(folder);
    const std::filesystem::path markerPath = folder / marker;
    // A trailing slash asks for a folder, anything else for a file. The file is left empty: its
    // presence alone must be enough.
    if (std::string(marker).back() == '/')
      std::filesystem::create_directories(markerPath);
    else
      test::WriteBytes(markerPath, "");
    EXPECT_TRUE(Paths::IsPortable(folder));
    EXPECT_EQ(Paths::ForProgram(folder).UserFolder(), folder);
  }
  // The first program folder holds none of the markers, and asking for its paths has not put one
  // there.
  EXPECT_FALSE(Paths::IsPortable(program));
}

TEST(Paths, TempDirectoryPrefersTempThenTmpdir) {
  // An empty TEMP counts as not set, so the second case goes on to TMPDIR just as the third does;
  // with neither, /tmp is left.
  struct Case {
    std::optional<std::string> temp, tmpdir;
    std::string expected;
  } cases[] = {
      {"/t/temp", "/t/tmpdir", "/t/temp"},
      {"", "/t/tmpdir", "/t/tmpdir"},
      {std::nullopt, "/t/tmpdir", "/t/tmpdir"},
      {std::nullopt, std::nullopt, "/tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv temp("TEMP", c.temp), tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(Paths::TempDirectory(), std::filesystem::path(c.expected));
  }
}

TEST(Paths, DocumentsFolderFollowsTheUserFoldersElseHome) {
  test::TempFolder home;
  std::filesystem::create_directories(home / ".config");
  test::WriteBytes(home / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/文書\"\n");
  // With XDG_CONFIG_HOME unset, the settings are looked for in .config under HOME, where the file
  // has just been written.
  ScopedEnv homeVar("HOME", home.Path().string()), config("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(Paths::DocumentsFolder(), home.Path());  // named but not there
  std::filesystem::create_directories(home / "文書");
  EXPECT_EQ(Paths::DocumentsFolder(), home / "文書");
}

// A /bin/sh script in a test folder; every argument it gets is written on a line of its own.
class ScriptTest : public ::testing::Test {
 protected:
  std::filesystem::path Script(const std::string& name, const std::string& body) {
    const auto path = dir_ / name;
    test::WriteBytes(path, body);
    return path;
  }
  std::filesystem::path Out(const std::string& name) { return dir_ / name; }
  // Waits (handling events, so finished processes are collected) until file exists.
  bool WaitFor(const std::filesystem::path& file, milliseconds limit = milliseconds(10000)) {
    auto end = steady_clock::now() + limit;
    while (steady_clock::now() < end) {
      QCoreApplication::processEvents();
      // Called outside an event loop, processEvents leaves deferred deletions undone, so objects
      // released with deleteLater need this call to go.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (std::filesystem::exists(file)) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }
  // Writes its arguments to out.tmp and renames it, so that out appears whole.
  std::string Recorder(const std::filesystem::path& out, const std::string& before = "") {
    // The quoted "$@" keeps each argument one word, and an empty argument still gives an empty
    // line. The text in before runs first, so a sleep there delays the moment when out appears.
    return before + "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out.string() + ".tmp'\nmv '" +
           out.string() + ".tmp' '" + out.string() + "'\n";
  }

  // Must stand before shell_, which is built from its path: members are initialised in the order
  // of declaration.
  test::TempFolder dir_;
  DesktopShell shell_{dir_.Path()};
};

TEST_F(ScriptTest, ModeTwoWaitsWithoutHandlingEventsAndPassesEachArgumentAsOneWord) {
  const auto out = Out("args");
  const auto script = Script("s.sh", Recorder(out, "sleep 0.3\n"));
  bool eventHandled = false;
  QTimer::singleShot(0, [&] { eventHandled = true; });
  // Words that a shell would split, expand, run or drop. They arrive unchanged only if no shell
  // parses them on the way.
  const std::vector<std::string> args = {"a b", "$HOME", "x;rm -rf y", "\"q\"", "メモ 1.txt", ""};
  // The script's path is the first argument of /bin/sh; what follows becomes the script's "$@".
  std::vector<std::string> argv = {script.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  ASSERT_TRUE(shell_.Run("/bin/sh", argv, 2));
  ASSERT_TRUE(std::filesystem::exists(out));  // ended before Run returned
  // A zero timer fires as soon as events are handled, so a flag still false shows that Run waited
  // without handling them.
  EXPECT_FALSE(eventHandled);
  std::string expected;
  for (const auto& a : args) expected += a + "\n";
  EXPECT_EQ(test::ReadBytes(out), expected);
}

TEST_F(ScriptTest, ModesZeroAndOneReturnAtOnceAndTheProgramRunsOnAsNobodysChild) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    const auto out = Out("done" + std::to_string(mode));
    const auto script = Script("s" + std::to_string(mode) + ".sh", Recorder(out, "sleep 1\n"));
    const auto start = steady_clock::now();
    ASSERT_TRUE(shell_.Run("/bin/sh", {script.string(), "x"}, mode));
    // The script sleeps for a second before it writes, so both the short time and the missing file
    // show that Run did not wait.
    EXPECT_LT(steady_clock::now() - start, milliseconds(900));
    EXPECT_FALSE(std::filesystem::exists(out));
    ASSERT_TRUE(WaitFor(out));
    EXPECT_EQ(test::ReadBytes(out), "x\n");
  }
  // No child of ours is left to reap (no zombie).
  int status = 0;
  // With -1 the call looks at every child. A child still running would give 0 and an ended one its
  // process id; -1 with ECHILD means there is none.
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ScriptTest, ModeThreeHandlesEventsAndReportsProgressUntilTheProgramEnds) {
  const auto out = Out("done");
  // 2.2 seconds leave room for two reports about a second apart; the bounds of 900 ms below leave
  // some slack for the timer.
  const auto script = Script("s.sh", Recorder(out, "sleep 2.2\n"));
  bool eventHandled = false;
  QTimer::singleShot(0, [&] { eventHandled = true; });
  std::vector<std::int64_t> calls;
  std::string line;
  bool handledBeforeFirstCall = false;
  ASSERT_TRUE(shell_.Run("/bin/sh", {script.string(), "a b"}, 3,
                         [&](const std::string& commandLine, std::int64_t elapsedMs, bool&) {
                           if (calls.empty()) handledBeforeFirstCall = eventHandled;
                           calls.push_back(elapsedMs);
                           line = commandLine;
                         }));
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_TRUE(handledBeforeFirstCall);
  // The reported line joins program and arguments with blanks and adds no quotes, so "a b" looks
  // like two words there.
  EXPECT_EQ(line, "/bin/sh " + script.string() + " a b");
  ASSERT_GE(calls.size(), 2u);
  EXPECT_GE(calls[0], 900);
  EXPECT_GE(calls[1], calls[0] + 900);
}

TEST_F(ScriptTest, ModeThreeStopFlagEndsTheWaitButNotTheProgram) {
  const auto out = Out("done");
  const auto script = Script("s.sh", Recorder(out, "sleep 4\n"));
  int calls = 0;
  const auto start = steady_clock::now();
  // Run must still return true when the wait is stopped, because the program did start.
  ASSERT_TRUE(shell_.Run("/bin/sh", {script.string()}, 3, [&](const std::string&, std::int64_t, bool& stop) {
    ++calls;
    stop = true;
  }));
  EXPECT_EQ(calls, 1);
  // Well below the script's 4 seconds, so the return came from the stop flag and not from the
  // script's end.
  EXPECT_LT(steady_clock::now() - start, milliseconds(3000));
  EXPECT_FALSE(std::filesystem::exists(out));
  // The script was left running and still writes its file, well within the 10 seconds WaitFor
  // allows.
  EXPECT_TRUE(WaitFor(out));
  // Let the finished process object go.
  for (int i = 0; i < 25; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::this_thread::sleep_for(milliseconds(20));
  }
}

TEST_F(ScriptTest, AProgramThatCannotStartGivesFalse) {
  // Two ways for a start to fail, a missing file and one that may not be executed. Modes 0 and 1
  // must report them as well, though they do not wait for the program.
  const auto notExecutable = Script("plain.txt", "echo hi\n");
  for (int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(shell_.Run((dir_ / "missing").string(), {"a"}, mode));
    EXPECT_FALSE(shell_.Run(notExecutable.string(), {}, mode));
  }
}

TEST(DesktopOpen, AddressesGoAsTheyAreAndPathsAsLocalFiles) {
  test::TempFolder dir;
  test::WriteBytes(dir / "a:b.txt", "");
  struct Case {
    std::string target, expected;
  } cases[] = {
      {"https://example.jp/a?b=c#d", "https://example.jp/a?b=c#d"},
      {"mailto:someone@example.jp", "mailto:someone@example.jp"},
      {"www.example.jp/x", "http://www.example.jp/x"},
      {"/home/u/予定 表.txt", QUrl::fromLocalFile(QStringLiteral("/home/u/予定 表.txt")).toString().toStdString()},
      {"memo.txt", "file://" + (dir / "memo.txt").string()},
      {"a:b.txt", "file://" + (dir / "a:b.txt").string()},  // an existing file wins over a scheme
      {"dat/", "file://" + (dir / "dat/").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(DesktopUrlOf(c.target, dir.Path()).toString().toStdString(), c.expected);
  }
}

TEST(DesktopOpen, WithoutAnOpenerTheFallbackGetsTheTargetAndItsLocalFile) {
  test::TempFolder dir;
  test::WriteBytes(dir / "memo.txt", "");
  ScopedEnv path("PATH", dir.Path().string());  // no xdg-open
  // ASSERT ends the test here if an opener is found, as the calls below would then start it on the
  // tester's desktop.
  ASSERT_FALSE(DesktopShell::HasDesktopOpener());
  DesktopShell shell(dir.Path());
  std::vector<std::pair<std::string, std::filesystem::path>> given;
  shell.SetFallback(
      [&](const std::string& target, const std::filesystem::path& file) { given.emplace_back(target, file); });
  shell.Open("memo.txt");
  shell.Open("https://example.jp/");
  // A file target comes with its full path; an address has no local file, so its path is empty.
  EXPECT_EQ(given, (std::vector<std::pair<std::string, std::filesystem::path>>{{"memo.txt", dir / "memo.txt"},
                                                                               {"https://example.jp/", {}}}));
}

}  // namespace
}  // namespace tesma

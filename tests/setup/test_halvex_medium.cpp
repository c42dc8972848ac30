// The distribution medium as scripts/dist builds it from this build, installed by Halvex's windows into a
// temporary home folder, and the installed program started from there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "common/shell.h"
#include "common/sjis.h"
#include "setup/exclusion_list.h"
#include "setup/install_form.h"
#include "setup/license_form.h"
#include "setup/setup_menu_form.h"
#include "speech/modal.h"
#include "speech/recording_output.h"
#include "speech/scripted_dialogs.h"
#include "test_support.h"
#include "window_test.h"

namespace tesma::setup {
namespace {
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Shell for the setup windows that starts nothing. Opening a target fails the test, because the
// standard install is not expected to open anything; running a command just reports failure.
class NoShell final : public Shell {
 public:
  void Open(const std::string& target) override { ADD_FAILURE() << "opened " << target; }
  bool Run(const std::string&, const std::vector<std::string>&, int, const Progress&) override { return false; }
};

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Fixture that builds a fresh medium for each test and keeps the medium and the home folder under
// one temporary folder, so that an install leaves the real home alone.
class HalvexMediumTest : public test::WindowTest {
 protected:
  void SetUp() override {
    // The script reuses the existing build. Paths stand in single quotes for the shell, so spaces
    // are fine but a single quote in a path would end the quoting. Normal output is dropped, while
    // errors still reach the test log.
    const std::string command = std::string("'") + TESMA_SOURCE_DIR + "/scripts/dist' --no-build '" + TESMA_BINARY_DIR +
                                "' '" + Medium().string() + "' >/dev/null";
    // A fatal failure here keeps the test body from running against a medium that was not built.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    voice_ = std::make_unique<Speech>(nullptr, std::make_unique<LineOutput>(speech_.recorder, SpeechPath::Second));
    voice_->VoiceInit();
    // The context holds plain pointers to members of the fixture, so it is usable only as long as
    // voice_, dialogs_ and shared_ live.
    context_.speech = voice_.get();
    context_.dialogs = &dialogs_;
    context_.shared = &shared_;
    // In order: the setup folder, the home folder, and the three places for shortcuts, which are
    // the desktop, the application menu and its programs folder.
    environment_ = {
        Medium(),
        Home(),
        {Home() / "Desktop", Home() / ".local/share/applications", Home() / ".local/share/applications/programs"}};
  }
  fs::path Medium() const { return folder_ / "medium"; }
  fs::path Home() const { return folder_ / "home"; }
  fs::path Installed() const { return Home() / "テスマ2"; }

  // Through the menu, the agreement and the standard install, as the user goes.
  void InstallByKeys() {
    Tmainf menu(context_, shell_, environment_);
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    ASSERT_EQ(menu.ItemButtons().size(), 1u);
    // The window scripts are queued before the key that opens the first window, because that key
    // press does not return until the windows have closed. They are used in the order they are
    // pushed, so the licence comes before the install window.
    modals_.Push([](QWidget& w) {
      EXPECT_EQ(w.windowTitle(), QStringLiteral("ライセンス"));
      Key(Qt::Key_Tab);
      Key(Qt::Key_Space);
    });
    modals_.Push([this](QWidget& w) {
      EXPECT_EQ(w.windowTitle(), QStringLiteral("テスマ2のインストール"));
      // The answers are queued before Space starts the install; the question must name the full
      // target path.
      dialogs_.ExpectYesNo(true, "標準インストール先" + Installed().string() + "にインストールしますか")
          .ExpectMessage("インストールが完了しました");
      Key(Qt::Key_Space);
    });
    Key(Qt::Key_Space);
    EXPECT_FALSE(menu.isVisible());
    // Both queued scripts must have been used and no other window may have appeared. Without this,
    // an install that stopped after the licence could go unnoticed here.
    EXPECT_EQ(modals_.Pending(), 0u);
    EXPECT_TRUE(modals_.Unexpected().empty());
  }

  // Declared first and therefore destroyed last, so the folder outlives the other members declared
  // here.
  test::TempFolder folder_;
  std::unique_ptr<Speech> voice_;
  SharedWindowState shared_;
  WindowContext context_;
  SetupEnvironment environment_;
  NoShell shell_;
};

TEST_F(HalvexMediumTest, TheMediumHoldsHalvexItsKeyTheListAndTheProgramFolder) {
  for (const char* name : {"Halvex", "Halvex.ini", "setupteigi.dat", "テスマ2/Shortcut.ini", "テスマ2/Program/tesma2",
                           "テスマ2/Program/kihon.dat"}) {
    EXPECT_TRUE(fs::is_regular_file(Medium() / name)) << name;
  }
  EXPECT_FALSE(fs::exists(Medium() / "テスマ2/Program/Halvex")) << "the setup program is no part of the program folder";
  // Settings, data and logs that a used program folder can hold must not travel with the medium.
  for (const char* name : {"Haset.ini", "Form.ini", "dat", "temp", "portable", "errorLog.txt"}) {
    EXPECT_FALSE(fs::exists(Medium() / "テスマ2/Program" / name)) << name;
  }
  // The list can be read only with the key from the ini file on the same medium, so finding the
  // names below also proves that key and list belong together.
  const Lines names = ReadExclusionList(Medium() / kExclusionFile, ReadExclusionKey(Medium() / kSetupIni));
  for (const char* name :
       {"Haset.ini", "Form.ini", "GridSize.dat", "EditerSet.ini", "tango.txt", "mycalender.txt", "errorLog.txt"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  const ShortcutIni ini = ReadShortcutIni(Medium() / "テスマ2/Shortcut.ini");
  EXPECT_EQ(ini.appFolderPath, "テスマ2");
  EXPECT_FALSE(ini.agreementText.empty());
  EXPECT_EQ(ini.shortcuts[0].size(), 1u);
  EXPECT_EQ(ini.shortcuts[1].size(), 1u);
}

// Follows one installation from first install through two program starts to an update. The steps
// build on each other: the settings file written for the second start is the one the update must
// keep.
TEST_F(HalvexMediumTest, InstalledProgramStartsKeepsItsFilesBesideItAndAnUpdateKeepsThem) {
  InstallByKeys();
  ASSERT_TRUE(fs::is_regular_file(Installed() / "tesma2"));
  EXPECT_TRUE(fs::exists(Installed() / "portable"));
  // The path in Exec is quoted, and the entry must name the installed copy and not the one on the
  // medium.
  const std::string entry = test::ReadBytes(Home() / ".local/share/applications/テスマ2.desktop");
  EXPECT_NE(entry.find("Exec=\"" + (Installed() / "tesma2").string() + "\""), std::string::npos) << entry;
  EXPECT_TRUE(fs::exists(Home() / "Desktop/テスマ2.desktop"));

  QProcess version;
  version.start(Q(Installed() / "tesma2"), {QStringLiteral("--version")});
  // Fails after 60 seconds instead of hanging the test run.
  ASSERT_TRUE(version.waitForFinished(60000));
  EXPECT_EQ(version.exitCode(), 0);
  EXPECT_TRUE(version.readAllStandardOutput().startsWith("tesma2 1."))
      << "the installed program answers with its version";

  // Started as the user starts it, its speech to a log: the settings it finds are the ones beside it.
  const fs::path log = folder_ / "speech.log";
  // Sends speech to a file, which is how the test learns what the separate process is saying. The
  // file is written in CP932, like the program's other settings.
  const std::string haset = "[音声設定]\r\n出力=log\r\nログ=" + log.string() + "\r\n";
  test::WriteBytes(Installed() / "Haset.ini", Cp932Encode(haset));
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // HOME points to the temporary folder and XDG_DATA_HOME is removed, because a set value would
  // take precedence over HOME and the check below for a data folder there would look in the wrong
  // place.
  env.insert(QStringLiteral("HOME"), Q(Home()));
  env.remove(QStringLiteral("XDG_DATA_HOME"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(env);
  program.start(Q(Installed() / "tesma2"), {});
  ASSERT_TRUE(program.waitForStarted());
  bool asked = false;
  // Polls every 100 ms for at most 300 rounds, about 30 seconds, and stops early once the question
  // is in the log or the program has ended. The log is tested for existence before it is read,
  // since the program creates it only after starting.
  for (int i = 0; i < 300 && !asked && program.state() == QProcess::Running; ++i) {
    QTest::qWait(100);
    asked = fs::exists(log) &&
            test::ReadBytes(log).find("データファイルがありませんので新規に作成しますか") != std::string::npos;
  }
  // The program is still waiting for an answer to its question, so it has to be ended from
  // outside.
  program.kill();
  program.waitForFinished();
  EXPECT_TRUE(asked) << program.readAllStandardError().toStdString();
  EXPECT_TRUE(fs::is_directory(Installed() / "temp")) << "the user's files lie beside the portable program";
  EXPECT_FALSE(fs::exists(Home() / ".local/share/tesma2"));

  // An update from the same medium: the user's settings and a file changed today stay as they are.
  test::WriteBytes(Installed() / "kihon.dat", "changed today");
  // The second install goes through the same windows. Haset.ini stays because it is on the
  // exclusion list, kihon.dat because the medium's copy is not from a later day.
  InstallByKeys();
  EXPECT_EQ(test::ReadBytes(Installed() / "Haset.ini"), Cp932Encode(haset));
  EXPECT_EQ(test::ReadBytes(Installed() / "kihon.dat"), "changed today");
}

}  // namespace
}  // namespace tesma::setup

// tesma2: reads the command line, makes the services and the store once, shows the main window and runs
// until it closes.

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <cstdio>

#include "alarms/alarm_con.h"
#include "alarms/qt_sound.h"
#include "backup/backup.h"
#include "common/clock.h"
#include "common/desktop_open.h"
#include "common/files.h"
#include "common/instance_lock.h"
#include "common/mecab_reading.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "entry/external_editor.h"
#include "help/first_view_form.h"
#include "help/help_form.h"
#include "main/mainPF.h"
#include "speech/qt_dialogs.h"
#include "speech/screen_reader.h"
#include "speech/speech.h"
#include "store/data_module.h"
#include "transfer/text_out_set_form.h"

namespace {

QString VersionText() {
  return QString::asprintf("%d.%03d", tesma::kProgramVersion / 1000, tesma::kProgramVersion % 1000);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("tesma2"));
  QCoreApplication::setApplicationVersion(VersionText());

  // The command line is read before any window system is reached, so --help and --version work
  // without a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("テスマ2: 音声で使う予定と記録の整理帳\n"
                     "The user's files live in ${XDG_DATA_HOME:-~/.local/share}/tesma2/, or beside the program "
                     "when its folder holds a file named \"portable\"."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption dataDir(QStringList{QStringLiteral("data-dir")},
                                   QStringLiteral("Keep the user's files (data sets, settings) in DIR."),
                                   QStringLiteral("DIR"));
  parser.addOption(dataDir);
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "tesma2: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    // With no application object yet, Qt cannot name the program in the usage line.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("tesma2"));
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (parser.isSet(version)) parser.showVersion();

  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  tesma::LoadQtJapanese();

  tesma::Paths paths =
      tesma::Paths::ForProgram(tesma::Paths::RunningProgramFolder(), parser.value(dataDir).toStdString());
  tesma::SystemClock clock;
  // The beep may be asked for on the speech thread; the window system is only touched on this one.
  std::unique_ptr<tesma::Speech> speech = tesma::MakeSpeech(paths.HasetIni(), [] {
    QMetaObject::invokeMethod(
        qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
  });
  tesma::QtDialogs dialogs(*speech);
  try {
    tesma::EnsureWritableFolder(paths.UserFolder());
  } catch (const tesma::TesmaError& error) {
    // Nothing can be kept without the folder: say where and why, and stop before anything is half made.
    std::fprintf(stderr, "tesma2: %s\n", error.what());
    speech->VoiceInit();
    dialogs.Message(error.what());
    return 1;
  }
  // Held until the program ends; a second copy on the same folder would share its files.
  tesma::InstanceLock instance = tesma::InstanceLock::Take(paths.UserFolder());
  if (instance.Outcome() == tesma::InstanceLock::State::HeldElsewhere) {
    std::fprintf(stderr, "tesma2: %s\n", instance.Problem().c_str());
    speech->VoiceInit();
    dialogs.Message(instance.Problem());
    return 1;
  }
  // A file system that cannot lock must not keep the user from the program.
  if (instance.Outcome() == tesma::InstanceLock::State::Failed) {
    std::fprintf(stderr, "tesma2: %s\n", instance.Problem().c_str());
  }
  // The data sets are the user's own: their folder is made readable by the user alone.
  if (std::error_code ec = tesma::CreatePrivateFolder(paths.DataRoot())) {
    std::fprintf(stderr, "tesma2: %s (%s)\n", paths.DataRoot().c_str(), tesma::SystemErrorText(ec.value()).c_str());
  }
  tesma::DesktopShell shell(paths.ProgramFolder());
  // Without MeCab the program runs as before; only the search by reading is missing.
  const std::unique_ptr<tesma::ReadingSource> readings = tesma::LoadMecabReading();
  tesma::DataModule store(paths, dialogs, clock);
  store.M1db().SetReadingSource(readings.get());
  tesma::AppContext app(paths, clock, *speech, dialogs, shell, store);
  dialogs.FollowWindowState(app.shared);
  tesma::ScreenReaderWatch screenReader(app.shared, tesma::ReadSpeechSettings(paths.HasetIni()).screenReader);
  app.followScreenReader = [&screenReader](tesma::SpeechSettings::ScreenReader s) { screenReader.Follow(s); };

  shell.SetFallback([&app](const std::string& target, const std::filesystem::path& file) {
    tesma::OpenWithoutDesktop(app, target, file);
  });

  app.openHelp = [&app](QWidget* window) { tesma::OpenHelpViewer(app, window); };
  app.openExport = [&app](QWidget* parent, int mode, std::vector<std::int32_t> ids) {
    tesma::OpenWindow<tesma::TTextOutSetF>(app, {}, mode, std::move(ids), true, parent);
  };
  tesma::MainWindowHooks hooks;
  tesma::TForm1* mainWindow = nullptr;
  hooks.showTodaysSchedule = [&app, &mainWindow] { tesma::ShowTodaysSchedule(app, mainWindow); };
  tesma::QtSound sound;
  tesma::TForm1 form(app, hooks);
  mainWindow = &form;
  tesma::AttachAlarms(form, sound);
  tesma::BackupServices backup{store, paths, dialogs, clock};
  form.Hooks().autoBackup = [&backup] { tesma::AutoBackup(backup); };
  // Without a window manager nobody maximises the window; its size makes it fill the screen either way.
  if (QScreen* screen = form.screen()) form.setGeometry(screen->availableGeometry());
  form.showMaximized();
  return QApplication::exec();
}

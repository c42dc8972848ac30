// Halvex: the setup program of the distribution medium. It lists the setup items beside it and leads
// through an item's agreement to its installation. It takes no command line; Halvex.ini beside it holds
// the exclusion list's key and, optionally, the speech settings ([音声設定] as in Haset.ini).

#include <QApplication>
#include <QDir>

#include "common/desktop_open.h"
#include "common/paths.h"
#include "setup/exclusion_list.h"
#include "setup/install.h"
#include "setup/setup_menu_form.h"
#include "setup/setup_speech.h"
#include "speech/qt_dialogs.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  tesma::LoadQtJapanese();

  tesma::setup::SetupEnvironment environment;
  environment.setupFolder = tesma::Paths::RunningProgramFolder();
  environment.home = QDir::homePath().toStdString();
  environment.shortcuts = tesma::setup::UserShortcutFolders();

  std::unique_ptr<tesma::Speech> speech =
      tesma::setup::MakeSetupSpeech(tesma::ReadSpeechSettings(environment.setupFolder / tesma::setup::kSetupIni));
  tesma::QtDialogs dialogs(*speech);
  tesma::DesktopShell shell(environment.setupFolder);
  tesma::SharedWindowState shared;
  dialogs.FollowWindowState(shared);
  tesma::WindowContext context;
  context.speech = speech.get();
  context.dialogs = &dialogs;
  context.shared = &shared;

  tesma::setup::Tmainf menu(context, shell, environment);
  menu.show();
  return QApplication::exec();
}

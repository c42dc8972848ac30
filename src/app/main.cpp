// tesma2: makes the services and the store once, shows the main window and runs until it closes.

#include <QApplication>

#include "alarms/alarm_con.h"
#include "alarms/qt_sound.h"
#include "common/clock.h"
#include "common/desktop_open.h"
#include "common/paths.h"
#include "context/app_context.h"
#include "main/mainPF.h"
#include "speech/qt_dialogs.h"
#include "speech/speech.h"
#include "store/data_module.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setApplicationName(QStringLiteral("tesma2"));

  tesma::Paths paths(tesma::Paths::RunningProgramFolder());
  tesma::SystemClock clock;
  std::unique_ptr<tesma::Speech> speech = tesma::MakeSpeech(paths.HasetIni());
  tesma::QtDialogs dialogs(*speech);
  tesma::DesktopShell shell(paths.ProgramFolder());
  tesma::DataModule store(paths, dialogs, clock);
  tesma::AppContext app(paths, clock, *speech, dialogs, shell, store);

  tesma::QtSound sound;
  tesma::TForm1 form(app);
  tesma::AttachAlarms(form, sound);
  form.showMaximized();
  return QApplication::exec();
}

// Opens the test window with the speech log backend and both paths on. Form.ini and GridSize.dat lie
// beside the log, so the window's size and column widths are kept from one run to the next.

#include <QApplication>
#include <cstdio>
#include <filesystem>

#include "speech/modal.h"
#include "speech/qt_dialogs.h"
#include "speech/speech.h"
#include "speech/test_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));

  std::filesystem::path log = std::filesystem::absolute(argc > 1 ? argv[1] : "tesma_test_window.log");
  tesma::SpeechSettings settings;
  settings.output = tesma::SpeechSettings::Output::Log;
  settings.logFile = log;
  settings.secondReader = true;
  std::unique_ptr<tesma::Speech> speech = tesma::MakeSpeech(settings);
  speech->VoiceInit();
  tesma::QtDialogs dialogs(*speech);

  tesma::SharedWindowState shared;
  tesma::WindowContext context;
  context.speech = speech.get();
  context.dialogs = &dialogs;
  context.shared = &shared;
  context.formIni = log.parent_path() / "Form.ini";
  context.gridSizeDat = log.parent_path() / "GridSize.dat";
  // The help viewer is not part of this program; F1 shows here that it would open.
  context.openHelp = [](QWidget*) {
    std::printf("F1: the help viewer would open\n");
    std::fflush(stdout);
  };

  std::printf("speech log: %s\n", log.c_str());
  std::fflush(stdout);
  tesma::TestWindow window(context);
  tesma::OpenModal(window);
  std::printf("ReturnText: %s\n", shared.modal.returnText.c_str());
  return 0;
}

// Quorex: exports the previous version's entries for tesma2 and ends.

#include <QApplication>

#include "common/paths.h"
#include "exporter/mdb_row_source.h"
#include "exporter/quorex.h"
#include "speech/qt_dialogs.h"
#include "speech/speech.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setApplicationName(QStringLiteral("Quorex"));

  tesma::Paths paths(tesma::Paths::RunningProgramFolder());
  std::unique_ptr<tesma::Speech> speech = tesma::MakeSpeech(paths.HasetIni());
  tesma::QtDialogs dialogs(*speech);
  tesma::RunQuorex(dialogs, paths.ProgramFolder(),
                   [](const std::filesystem::path& file) { return tesma::OpenMdbTable(file, tesma::kQuorexTable); });
  return 0;
}

// Quorex: exports the previous version's entries for tesma2 and ends. tesma2 starts it without arguments,
// or with --data-dir DIR when it runs on such a folder itself.

#include <QApplication>
#include <string_view>

#include "common/files.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "exporter/mdb_row_source.h"
#include "exporter/quorex.h"
#include "speech/qt_dialogs.h"
#include "speech/speech.h"

int main(int argc, char** argv) {
  std::filesystem::path dataDir;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--data-dir" && i + 1 < argc) dataDir = argv[++i];
    if (arg.starts_with("--data-dir=")) dataDir = std::string(arg.substr(11));
  }
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  tesma::LoadQtJapanese();
  QApplication::setApplicationName(QStringLiteral("Quorex"));

  const std::filesystem::path programFolder = tesma::Paths::RunningProgramFolder();
  tesma::Paths paths = tesma::Paths::ForProgram(programFolder, dataDir);
  std::unique_ptr<tesma::Speech> speech = tesma::MakeSpeech(paths.HasetIni());
  speech->VoiceInit();
  tesma::QtDialogs dialogs(*speech);
  try {
    tesma::EnsureWritableFolder(paths.UserFolder());
  } catch (const tesma::TesmaError& error) {
    dialogs.Message(error.what());
    return 1;
  }
  // A portable install keeps the old data beside the program, as the previous version did.
  const std::filesystem::path start =
      tesma::Paths::IsPortable(programFolder) ? programFolder : tesma::Paths::DocumentsFolder();
  tesma::RunQuorex(dialogs, paths.UserFolder(), start,
                   [](const std::filesystem::path& file) { return tesma::OpenMdbTable(file, tesma::kQuorexTable); });
  return 0;
}

// A backup whose entry table holds any bytes (a backup read back from a stick, a disk that failed):
// the restore never crashes, and either puts in place a data set that passes the table check or leaves
// dat as it was.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "backup/restore.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "store/data_module.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the user: yes to each question, so a restore that asks goes ahead unattended,
// while choosing a folder or file counts as cancelled.
class YesDialogs final : public tesma::Dialogs {
 public:
  void Message(const std::string&, const std::string&) override {}
  bool YesNo(const std::string&, const std::string&) override { return true; }
  Answer YesNoCancel(const std::string&, const std::string&) override { return Answer::Yes; }
  bool ChooseFolder(std::string&, const std::string&) override { return false; }
  std::string ChooseFile(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<tesma::CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }
};

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Members are built in the order declared, each from ones above it: paths needs folder, store
// needs paths, dialogs and clock, and services needs them all. Moving one above what it uses would
// hand over an unbuilt object.
struct Program {
  fs::path folder = fs::temp_directory_path() / ("fuzz_restore_" + std::to_string(getpid()));
  tesma::Paths paths{folder};
  YesDialogs dialogs;
  tesma::FixedClock clock{tesma::FromLocal(2024, 5, 6, 9, 0)};
  tesma::DataModule store{paths, dialogs, clock, tesma::PasswordCost::Minimum()};
  tesma::BackupServices services{store, paths, dialogs, clock};
  std::string selectTable;

  Program() {
    fs::remove_all(folder);
    fs::create_directories(folder);
    MakeCurrent();
    // Keeps the bytes of a freshly made table, so that each backup can be given a well-formed
    // SelectTable.dat.
    std::ifstream in(paths.DataFolder("今") / "SelectTable.dat", std::ios::binary);
    selectTable.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ~Program() { fs::remove_all(folder); }

  // dat holding only the data set 今, with a marker file.
  void MakeCurrent() {
    // The database is disconnected before its folder is deleted, then opened again under the new
    // data set.
    store.M1db().Disconnect();
    fs::remove_all(paths.DataRoot());
    store.SetCurrentDataName("今");
    store.OpenDataSetDatabase();
    store.CreateTablesIfMissing();
    // Written last, as the delete above would take it away. Finding it later shows that this
    // folder was left in place or put back.
    WriteFile(paths.DataFolder("今") / "marker", "元のデータ");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and kept for the later ones, so each run has to end with 今 as the
  // current data set.
  static Program program;
  const fs::path backup = program.paths.AutoBackupFolder() / "202401010000";
  fs::remove_all(backup);
  fs::create_directories(backup / "仕事");
  WriteFile(backup / "仕事" / "YoteiTable.dat", std::string(reinterpret_cast<const char*>(data), size));
  // Only YoteiTable.dat carries the fuzz bytes.
  WriteFile(backup / "仕事" / "SelectTable.dat", program.selectTable);

  const tesma::RestoreOutcome outcome =
      tesma::RestoreCon(program.services, program.paths.AutoBackupFolder(), "202401010000");
  const fs::path dat = program.paths.DataRoot();
  if (outcome == tesma::RestoreOutcome::Restored) {
    // A restore replaces the whole of dat: 今 must be gone and 仕事 must pass the table check.
    // MakeCurrent then sets up the start state for the next input.
    if (fs::exists(dat / "今") || !program.store.CheckDataSet(dat, "仕事")) std::abort();
    program.MakeCurrent();
  } else {
    if (fs::exists(dat / "仕事") || !fs::exists(dat / "今" / "marker")) std::abort();
    // The store must also be connected to 今 again, not just have its files there. No rebuild is
    // needed on this branch.
    if (program.store.M1db().Folder() != program.paths.DataFolder("今")) std::abort();
  }
  return 0;
}

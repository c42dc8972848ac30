// An entry table of any bytes as the data set opens and is repaired: nothing crashes, the opening
// check never makes the table anew over the file, and a repair that succeeds leaves a table that passes
// the full check, holds exactly the rows it says it saved, and keeps the old bytes when it lost any.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "store/data_module.h"

namespace {

namespace fs = std::filesystem;

class QuietDialogs final : public tesma::Dialogs {
 public:
  void Message(const std::string&, const std::string&) override {}
  bool YesNo(const std::string&, const std::string&) override { return false; }
  Answer YesNoCancel(const std::string&, const std::string&) override { return Answer::Cancel; }
  bool ChooseFolder(std::string&, const std::string&) override { return false; }
  std::string ChooseFile(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<tesma::CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }
};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Program {
  fs::path folder = fs::temp_directory_path() / ("fuzz_table_repair_" + std::to_string(getpid()));
  tesma::Paths paths{folder};
  QuietDialogs dialogs;
  tesma::FixedClock clock{tesma::FromLocal(2024, 5, 6, 9, 0)};
  tesma::DataModule store{paths, dialogs, clock, tesma::PasswordCost::Minimum()};

  Program() { fs::remove_all(folder); }
  ~Program() { fs::remove_all(folder); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Program program;
  tesma::DataModule& store = program.store;
  store.M1db().Disconnect();
  const fs::path dataSet = program.paths.DataFolder("仕事");
  fs::remove_all(dataSet);
  fs::create_directories(dataSet);
  const fs::path file = dataSet / "YoteiTable.dat";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  store.SetCurrentDataName("仕事");
  store.OpenDataSetDatabase();
  store.CreateTablesIfMissing();
  // A file the check could not read is left exactly as it was.
  if (store.TableUnreadable(tesma::kYoteiTable) && ReadAll(file) != bytes) std::abort();

  if (!store.M1db().TableExists(tesma::kYoteiTable)) return 0;
  try {
    const tesma::RepairResult result = store.M1db().Repair(tesma::kYoteiTable);
    store.M1db().Verify(tesma::kYoteiTable);
    const tesma::Rows rows = store.M1db().Select("SELECT count(*) FROM YoteiTable");
    if (std::get<std::int64_t>(rows.At(0, 0).v) != result.saved) std::abort();
    if (!result.Whole() && ReadAll(result.keptAs) != bytes) std::abort();
  } catch (const tesma::TesmaError&) {
    // A file whose definitions cannot be read has nothing to save; the message says so.
  }
  return 0;
}

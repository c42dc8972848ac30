// kill -9 in the middle of an import: the data set's files stay whole and hold all of the import or
// none of it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "store/data_module.h"
#include "store/engine.h"
#include "test_support.h"
#include "transfer/csv_import.h"
#include "transfer/csv_input.h"
#include "transfer/tesma1_data.h"

namespace tesma {
namespace {

constexpr int kLines = 60000;

void MakeTables(const std::filesystem::path& folder, const std::filesystem::path& mainFile) {
  Connection db("m1db", mainFile);
  db.PointAt(folder);
  db.Execute(kCreateYoteiTable);
  db.Execute(kCreateTimelineIndex);
  db.Execute(kCreateSelectTable);
}

// Runs the import in a child, kills it once its journal exists, and returns the entries left behind.
template <typename Import>
int EntriesAfterKill(const test::TempFolder& program, Import import) {
  const std::filesystem::path folder = program / "dat" / "kill";
  std::filesystem::create_directories(folder);
  MakeTables(folder, program / "main.db");
  pid_t child = fork();
  if (child == 0) {
    Connection db("m1db", program / "child.db");
    db.PointAt(folder);
    import(db);
    _exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(folder / "YoteiTable.dat-journal") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Well into the transaction: a few hundred entries are written by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";

  Connection db("m1db", program / "after.db");
  db.PointAt(folder);
  db.Verify("YoteiTable");
  db.Verify("SelectTable");
  return db.Select("SELECT idNo FROM YoteiTable").RowCount() + db.Select("SELECT idNo FROM SelectTable").RowCount();
}

TEST(ImportKill, AKilledCsvImportLeavesNothingHalfWritten) {
  test::TempFolder program;
  std::string text;
  for (int i = 0; i < kLines; ++i)
    text += "2024/1/" + std::to_string(i % 28 + 1) + ",会議 " + std::to_string(i) + ",分類" + std::to_string(i % 50) +
            "\r\n";
  std::vector<CsvRecord> records = ParseCsv(text);
  int left = EntriesAfterKill(program, [&](Connection& db) {
    ImportCsv(db, records, {"timeline", "koumoku1", "select1"}, false, 20261219);
  });
  EXPECT_TRUE(left == 0 || left == kLines + 50) << left;
}

TEST(ImportKill, AKilledPreviousVersionImportLeavesNothingHalfWritten) {
  test::TempFolder program;
  std::vector<Tesma1Record> records(kLines, Tesma1Record{"2024/01/05", "930", "2", "題名", "メモの一行目\r\n二行目"});
  int left = EntriesAfterKill(program, [&](Connection& db) { ImportTesma1(db, records); });
  EXPECT_TRUE(left == 0 || left == kLines + 4) << left;
}

}  // namespace
}  // namespace tesma

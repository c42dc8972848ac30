// Import and export figures: a CSV file of 100,000 lines read and imported into a data set, 10,000
// marked entries of a 100,000-entry data set exported as text (a file each, one file), as CSV and as
// iCalendar, and an iCalendar file of 10,000 events read and imported.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "common/sjis.h"
#include "store/choice_lists.h"
#include "store/data_module.h"
#include "store/definitions.h"
#include "store/engine.h"
#include "transfer/csv_import.h"
#include "transfer/csv_input.h"
#include "transfer/export_files.h"
#include "transfer/ical.h"

namespace tesma {
namespace {

using bench::kEntries;
using bench::MakeEntries;
using bench::MakeFolder;

// Only the timeline index is made, so the timed inserts keep up that one index and not those for
// the trash and the marked entries.
void MakeTables(Connection& db) {
  db.Execute(kCreateYoteiTable);
  db.Execute(kCreateTimelineIndex);
  db.Execute(kCreateSelectTable);
}

// The order of these lines matters: the column mapping in BM_CsvImport100000Lines follows it
// position by position, so a field added or moved here has to be changed there too.
ExportFields Fields() {
  ExportFields fields;
  for (const char* line :
       {"idno,番号,,0,0,0,0,0", "timeline,日付,,1,0,1,1,1", "time1,開始時刻,,1,0,1,1,1", "koumoku1,件名,,1,1,1,1,1",
        "koumoku2,場所,,1,1,1,1,1", "koumoku3,内容,,1,1,1,1,0", "select1,分類1,,1,0,1,1,0"}) {
    fields.push_back(DefinitionOf(line));
  }
  return fields;
}

// The file the CSV export writes for 100,000 entries, with a header line.
std::string CsvFileOf(int count) {
  std::vector<ItiranType> entries;
  for (const auto& e : MakeEntries(count)) {
    ItiranType i;
    i.timeline = static_cast<std::int32_t>(e.timeline);
    // An entry without a start time holds NULL, and std::get on it would throw, so time1 then
    // keeps its default.
    if (!e.time1.IsNull()) i.time1 = std::to_string(std::get<std::int64_t>(e.time1.v));
    i.koumoku[0] = e.title;
    i.koumoku[1] = e.place;
    i.koumoku[2] = e.content;
    i.select[0] = static_cast<std::int32_t>(e.select1);
    entries.push_back(std::move(i));
  }
  ChoiceLists choices;
  std::string text;
  for (const auto& line : CsvLinesOf(entries, Fields(), choices)) text += line + "\r\n";
  // The text is built in UTF-8 and converted once at the end; the import benchmarks therefore
  // start from bytes and pay for the decoding as well.
  return Cp932Encode(text);
}

// Times the whole way from bytes to table rows: decoding, cutting into records and inserting. The
// file is made once, before the loop. Taking away the figure of BM_CsvRead100000Lines leaves
// roughly the database's share.
void BM_CsvImport100000Lines(benchmark::State& state) {
  const std::string bytes = CsvFileOf(kEntries);
  const std::vector<std::string> mapping{"", "timeline", "time1", "koumoku1", "koumoku2", "koumoku3", "select1"};
  std::filesystem::path program = MakeFolder();
  {
    // The inner block ends the connection's life before remove_all deletes the folder its database
    // files lie in. The other benchmarks here with a database are built the same way.
    Connection db("m1db", program / "temp" / "m1db.db");
    std::filesystem::create_directories(program / "dat" / "bench");
    db.PointAt(program / "dat" / "bench");
    MakeTables(db);
    std::size_t imported = 0;
    for (auto _ : state) {
      std::vector<CsvRecord> records = ParseCsv(DecodeCsvBytes(bytes));
      imported = ImportCsv(db, records, mapping, true, 20261219);
      state.PauseTiming();
      // Both tables are emptied with the timer stopped, so each iteration imports into an empty
      // data set and does the same work as the first.
      db.Execute("DELETE FROM YoteiTable");
      db.Execute("DELETE FROM SelectTable");
      state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(imported);
  }
  std::filesystem::remove_all(program);
}
// The reading alone: decoding and cutting into records.
void BM_CsvRead100000Lines(benchmark::State& state) {
  const std::string bytes = CsvFileOf(kEntries);
  std::size_t records = 0;
  for (auto _ : state) records = ParseCsv(DecodeCsvBytes(bytes)).size();
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_CsvRead100000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_CsvImport100000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

// mode 0: a text file per entry; 1: one text file; 2: CSV; 3: iCalendar.
void BM_Export10000Entries(benchmark::State& state) {
  std::filesystem::path program = MakeFolder();
  {
    Connection db("m1db", program / "temp" / "m1db.db");
    std::filesystem::create_directories(program / "dat" / "bench");
    db.PointAt(program / "dat" / "bench");
    MakeTables(db);
    TableCursor cursor(db);
    cursor.Open(kYoteiTable);
    bench::AppendAll(cursor, MakeEntries(kEntries));
    cursor.Close();
    db.Execute("INSERT INTO SelectTable (selectSyu,id,SelectStr,HyojiChk) VALUES (1,1,'仕事',1),(1,2,'私用',1)");
    ChoiceLists choices;
    // Load comes after the INSERT above, so that the lists hold the two choices just written.
    choices.Load(db);
    // Every tenth entry is marked.
    std::vector<std::int32_t> marked;
    // The ids run 1, 11, 21 and so on up to 99,991, which gives 10,000 of the 100,000 entries.
    // This relies on the new table numbering its rows from 1 without gaps.
    for (std::int32_t id = 1; id <= kEntries; id += 10) marked.push_back(id);
    const ExportFields fields = Fields();
    // The folder lies under program, so the final remove_all takes the exported files away too.
    const std::filesystem::path exportFolder = program / "docs" / kExportRootName;
    std::size_t written = 0;
    for (auto _ : state) {
      std::vector<ItiranType> entries = ReadExportSet(db, marked, false);
      switch (state.range(0)) {
        case 0:
          WriteTextExport(exportFolder, entries, fields, choices, TextMethod::Kobetu);
          break;
        case 1:
          WriteTextExport(exportFolder, entries, fields, choices, TextMethod::Renketu);
          break;
        case 2:
          WriteCsvExport(exportFolder, entries, fields, choices, 20261219);
          break;
        // Reached with argument 3, the last one registered below.
        default:
          WriteIcalExport(exportFolder, entries, {"koumoku1", "koumoku2", "koumoku3"}, choices, "bench", 20261219,
                          1734567890);
      }
      written = entries.size();
    }
    state.counters["entries"] = static_cast<double>(written);
  }
  std::filesystem::remove_all(program);
}
// The argument's name spells out the modes and must stay in step with the cases of the switch.
BENCHMARK(BM_Export10000Entries)
    ->ArgName("kobetu0_renketu1_csv2_ical3")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The file the iCalendar export writes for 10,000 entries.
std::string IcalFileOf(int count) {
  std::vector<ItiranType> entries;
  std::int32_t id = 0;
  for (const auto& e : MakeEntries(count)) {
    ItiranType i;
    // These entries never pass through a table that would number them, so each gets its own idNo
    // here, counted from 1.
    i.idNo = ++id;
    i.timeline = static_cast<std::int32_t>(e.timeline);
    if (!e.time1.IsNull()) i.time1 = std::to_string(std::get<std::int64_t>(e.time1.v));
    i.koumoku[0] = e.title;
    i.koumoku[1] = e.place;
    i.koumoku[2] = e.content;
    i.Memo = e.memo;
    entries.push_back(std::move(i));
  }
  return IcalTextOf(entries, {"koumoku1", "koumoku2", "koumoku3"}, ChoiceLists(), "bench", 1734567890);
}

// The reading alone: parsing, the occurrences and their texts.
void BM_IcalRead10000Events(benchmark::State& state) {
  const std::string text = IcalFileOf(10000);
  std::size_t read = 0;
  // The two dates bound the period whose occurrences are wanted, 1 January 2000 to 31 December
  // 2099. The counter shows the occurrences returned, not the events in the text.
  for (auto _ : state) read = ReadIcal(text, 20000101, 20991231).occurrences.size();
  state.counters["events"] = static_cast<double>(read);
}
BENCHMARK(BM_IcalRead10000Events)->Unit(benchmark::kMillisecond)->Iterations(5);

// The file read with its 10,000 events and imported into an empty data set.
void BM_IcalImport10000Events(benchmark::State& state) {
  const IcalFields fields{"koumoku1", "koumoku2", "koumoku3"};
  const std::string text = IcalFileOf(10000);
  std::filesystem::path program = MakeFolder();
  {
    Connection db("m1db", program / "temp" / "m1db.db");
    std::filesystem::create_directories(program / "dat" / "bench");
    db.PointAt(program / "dat" / "bench");
    MakeTables(db);
    std::size_t imported = 0;
    for (auto _ : state) {
      // Reading is timed along with the import; BM_IcalRead10000Events gives the reading alone for
      // comparison.
      IcalReadResult read = ReadIcal(text, 20000101, 20991231);
      imported = ImportIcal(db, read.occurrences, fields, "other").added;
      state.PauseTiming();
      db.Execute("DELETE FROM YoteiTable");
      // MakeTables does not create IcalUidTable, so this relies on the import having made it. It
      // is emptied together with the entries, so that no iteration meets records of the one before
      // and the added count stays comparable.
      db.Execute("DELETE FROM IcalUidTable");
      state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(imported);
  }
  std::filesystem::remove_all(program);
}
BENCHMARK(BM_IcalImport10000Events)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tesma

#pragma once

// Quorex: reads the previous version's entries (table skdata_t of Dazovuvad.mdb) and writes them as
// tesma1dat.txt into the user folder, where tesma2 imports it from. Reports by message boxes only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "exporter/row_source.h"
#include "transfer/tesma1_data.h"

namespace tesma {

class Dialogs;

inline constexpr char kQuorexDatabaseName[] = "Dazovuvad.mdb";
inline constexpr char kQuorexTable[] = "skdata_t";

// "2024/01/05": the date part of a stored date value (days since 30 December 1899).
std::string ShortDateOf(double days);
// The time of day of a stored date value as hhmm ("1445"); seconds are dropped.
std::string HhmmOf(double days);

// The records of the rows that have a date, in table order. Throws TesmaError when a column is missing
// or the table cannot be read to its end.
std::vector<Tesma1Record> Tesma1RecordsOf(RowSource& source);

struct UnwritableChar {
  std::uint32_t record = 0;
  std::string character;
};
// Every character Shift-JIS cannot hold, with its record number.
std::vector<UnwritableChar> UnwritableChars(const std::vector<Tesma1Record>& records);

// The whole run: the file-open dialog (opening at startFolder), the name check, the reading, and
// tesma1dat.txt written into outputFolder atomically, only after the whole table was read.
void RunQuorex(Dialogs& dialogs, const std::filesystem::path& outputFolder, const std::filesystem::path& startFolder,
               const RowSourceOpener& open);

}  // namespace tesma

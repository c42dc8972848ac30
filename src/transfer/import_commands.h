#pragma once

// The import commands of the main window, the CSV window and the iCalendar window, without their
// windows: the checks and messages, the data set they go into, the append in one transaction, and what
// ends the program.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "transfer/csv_input.h"

namespace tesma {

class DataModule;
class Dialogs;

// Runs the new data set window; true when a data set was made and is now current (the store's m1db on
// it). Empty for an import into the current data set.
using NewDataSetRunner = std::function<bool()>;

enum class ImportOutcome {
  StayOpen,  // nothing was imported; the CSV window stays open
  Close,     // nothing was imported; the CSV window closes (a short line)
  Imported,  // everything went in: the program ends
};

// "現在のデータに追加" and "新規のデータを作成": tesma1dat.txt of the user folder into the current or a new
// data set. The file is deleted only after the commit. Anything but Imported leaves the program running
// (the caller announces the current cell).
ImportOutcome Tesma1InportCon(DataModule& store, Dialogs& dialogs, const NewDataSetRunner& newDataSet);

// The CSV window's import: records of the file, the field name per column of the first record (empty for
// none), whether the first record is a header, the new data set window for "新規データに取り込み".
ImportOutcome CsvInportCon(DataModule& store, Dialogs& dialogs, const std::vector<CsvRecord>& records,
                           const std::vector<std::string>& mapping, bool headerLine, const NewDataSetRunner& newDataSet,
                           std::int32_t today);

// The iCalendar window's import: the occurrences of the file's events from `from` to `to` (yyyymmdd)
// into the current data set, or into a new one when newDataSet is given. What the reading left out is
// said in the question before anything is written.
ImportOutcome IcalInportCon(DataModule& store, Dialogs& dialogs, const std::filesystem::path& file, std::int32_t from,
                            std::int32_t to, const NewDataSetRunner& newDataSet);

}  // namespace tesma

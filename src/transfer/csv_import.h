#pragma once

// CSV import into a data set: the fields a column can go to, the conversion of an item by its target
// field, the checks before anything is written, and the append of every entry and new choice in one
// transaction. No widgets.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/definitions.h"
#include "transfer/csv_input.h"

namespace tesma {

class Connection;

inline constexpr char kNoImport[] = "取り込みなし";

struct CsvTarget {
  std::string fieldName;
  std::string caption;
};

// Every definition in definition order but "idno" and "memo".
std::vector<CsvTarget> CsvTargetsOf(const DefinitionTable& definitions);
// The targets offered to mapping row `row`: those no other row holds. mapping holds a field name per row
// (empty for none).
std::vector<CsvTarget> OfferedTargets(const std::vector<CsvTarget>& targets, const std::vector<std::string>& mapping,
                                      std::size_t row);
// What Space gives: the offered target after the row's current one, after the last one none (empty).
std::string NextTarget(const std::vector<CsvTarget>& targets, const std::vector<std::string>& mapping, std::size_t row);

// The date of an item ("2024年 1月 5日 (金)", "2007/4/1", "20070401"); 0 when it gives none.
std::int32_t CsvDateOf(std::string_view item);
// The time text of an item: digits unchanged, "9時30分" as "930", anything else empty.
std::string CsvTimeOf(std::string_view item);

struct CsvImportCheck {
  enum class Fault { None, NothingMapped, ShortLine, BadTime };
  Fault fault = Fault::None;
  // The message for the user when there is a fault.
  std::string message;
  // Per choice list 1..3, the texts that are no choice of the target data set yet, in order of first
  // appearance.
  std::array<std::vector<std::string>, 3> newChoices;
  // The records that will become entries.
  std::size_t entryCount = 0;
};

// Checks the records for a mapping (a field name per column of the first record, empty for none) before
// anything is written: every imported record has the columns of the first one, every time is a time of
// day. Existing choices are read from the target connection's SelectTable when it has one.
CsvImportCheck CheckCsvImport(const std::vector<CsvRecord>& records, const std::vector<std::string>& mapping,
                              bool headerLine, Connection* target);

// Appends one entry per imported record, in file order, and the new choices, in one transaction on
// target. An entry without a readable date gets `today`. Returns the number of entries. On a failure
// everything is rolled back and TesmaError says so. Texts too long for their column are cut at a whole
// Shift-JIS character.
std::size_t ImportCsv(Connection& target, const std::vector<CsvRecord>& records,
                      const std::vector<std::string>& mapping, bool headerLine, std::int32_t today);

}  // namespace tesma

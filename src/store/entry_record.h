#pragma once

// An entry of YoteiTable as the program holds it in memory: the grids, the entry clipboard, the
// entry that travels to the entry window, exports and extraction results all use this one record.
// Reading a result into entries and writing an entry into a row happen here only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/value.h"

namespace tesma {

class Connection;
class Rows;
class TableCursor;

// One entry as the grids hold it.
struct ItiranType {
  std::int32_t idNo = 0;
  std::int32_t timeline = 0;
  std::string time1, time2;  // decimal without leading zeros, empty when none
  std::array<std::string, 10> koumoku;
  std::array<std::int32_t, 3> select{};
  std::string URL;
  std::string Memo;
  bool marked = false;
};

// Every row of a YoteiTable result, in result order. A column the result lacks reads as empty or 0,
// NULL as empty or 0, and a number stored in a text column as its digits.
std::vector<ItiranType> EntriesOf(const Rows& rows);
// The same for each row of a YoteiTable query as the engine steps it, without a copy of the result.
// Throws TesmaError.
void ForEachEntry(Connection& db, std::string_view sql, const std::vector<Value>& params,
                  const std::function<void(ItiranType&&)>& each);

// Whether PostEntry writes the memo: an entry window without a memo row never showed it, so the
// stored memo stays.
enum class MemoField { Write, Keep };

// Writes entry into YoteiTable through table, which must be open on it: the row of entry.idNo when
// there is one, else a new row (idNo 0 always gives a new row). An empty time is stored as NULL, a
// choice number below 0 (no item of its list has one) as 0, the list's placeholder; the entry is
// not in the trash afterwards. The cursor then stands on the written row. When the connection has a
// reading source, the entry's readings are written too, in the same transaction as the row when the
// caller holds one. Throws TesmaError.
void PostEntry(TableCursor& table, const ItiranType& entry, MemoField memo = MemoField::Write);

}  // namespace tesma

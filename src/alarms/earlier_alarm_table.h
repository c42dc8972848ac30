#pragma once

// The alarm table of an earlier version (ArarmTable.DAT beside the program, one table per file): its
// alarms to come are moved into the Ararm.ini files once, then the table's files go.

#include <cstdint>

namespace tesma {

class Clock;
class Paths;

// When the table is there and reads, appends its alarms later than now to the simple file or to the
// file of the data set each names (when that data set exists) and removes every ArarmTable.* file.
// A table that does not read, or whose alarms cannot be written, is left in place and named in
// errorLog.txt, so no alarm is lost. Returns whether the table was converted.
bool ConvertEarlierAlarmTable(const Paths& paths, const Clock& clock, std::int32_t today, std::int32_t now);

}  // namespace tesma

#pragma once

// iCalendar (the calendar files of phones, mail programs and calendar servers) in both directions: an
// entry as a VEVENT, the export file (UTF-8, CR LF, folded lines), the reader that gives one record per
// occurrence of every VEVENT within a range of dates, and the import of those records into a data set,
// where an event imported before is updated in place. The UIDs of imported events are kept in a table of
// their own beside YoteiTable, so that YoteiTable keeps the columns every other tool expects. No widgets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/choice_lists.h"
#include "store/data_module.h"
#include "store/definitions.h"
#include "store/entry_record.h"

namespace tesma {

class Connection;

// The most occurrences one import takes.
inline constexpr std::size_t kIcalMaxOccurrences = 10000;

// The text fields (koumoku1..koumoku10) that SUMMARY, LOCATION and DESCRIPTION come from and go to;
// empty for none.
struct IcalFields {
  std::string summary = {};
  std::string location = {};
  std::string description = {};
};

// SUMMARY from the first shown text field, LOCATION and DESCRIPTION from the text fields captioned
// "場所" and "内容".
IcalFields DefaultIcalFields(const DefinitionTable& definitions);

// The UID of an entry: the same for the same data set and idNo on every export.
std::string IcalUidOf(std::string_view dataSetName, std::int32_t idNo);

// The whole file for the entries: a VCALENDAR of one VEVENT each, stamped with `stamp`.
std::string IcalTextOf(const std::vector<ItiranType>& entries, const IcalFields& fields, const ChoiceLists& choices,
                       std::string_view dataSetName, std::time_t stamp);

// Writes the entries below exportFolder as one file named after today (yyyymmdd.ics) in a new numbered
// folder of ICAL and returns the file. A failed write throws TesmaError.
std::filesystem::path WriteIcalExport(const std::filesystem::path& exportFolder, const std::vector<ItiranType>& entries,
                                      const IcalFields& fields, const ChoiceLists& choices,
                                      std::string_view dataSetName, std::int32_t today, std::time_t stamp);

// One occurrence of an event, in the machine's local time, its texts in the form the program stores.
struct IcalOccurrence {
  std::string uid;
  // Empty for an event without recurrences; else the occurrence's original start, so that each
  // occurrence of a recurring event is an entry of its own.
  std::string recurrence;
  std::int32_t timeline = 0;
  std::string time1, time2;  // as YoteiTable stores them ("930"), empty for none
  std::string summary, location, description, url, memo;
  // CATEGORIES: the list (1..3) each text was written from, 0 when the file does not say.
  std::vector<std::pair<int, std::string>> categories;
};

struct IcalReadResult {
  std::vector<IcalOccurrence> occurrences;  // in date and time order
  // Whether occurrences past kIcalMaxOccurrences were left out.
  bool cut = false;
  // Events that have no start the reader understands, left out.
  std::size_t withoutStart = 0;
};

// The occurrences of the file's VEVENTs whose start (in local time) falls on from..to (yyyymmdd, both
// included): recurrences expanded, excluded dates left out, replaced occurrences taken from the event that
// replaces them, at most the kIcalMaxOccurrences earliest. Throws TesmaError with a message for the user
// for a file that is no calendar or not UTF-8, and for a text Shift-JIS cannot hold, naming its event.
IcalReadResult ReadIcal(std::string_view text, std::int32_t from, std::int32_t to);
// The same for a file.
IcalReadResult ReadIcalFile(const std::filesystem::path& file, std::int32_t from, std::int32_t to);

// What the user is told about a reading before the import: empty when nothing was left out.
std::string IcalReadNotice(const IcalReadResult& result);

struct IcalImportResult {
  std::size_t added = 0;
  std::size_t updated = 0;
};

// Writes the occurrences into target's YoteiTable in one transaction, with the new choices their
// categories need: an occurrence whose UID (and recurrence) was imported into this data set before, or
// that is one of this data set's own exported entries, updates that entry; every other one becomes a new
// entry. On a failure everything is rolled back and TesmaError says so.
IcalImportResult ImportIcal(Connection& target, const std::vector<IcalOccurrence>& occurrences,
                            const IcalFields& fields, std::string_view dataSetName);

}  // namespace tesma

#pragma once

// Today's schedule: at the first start of a day, with the option on, today's entries of every data
// set as one plain text, which a window shows and reads aloud.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/choice_lists.h"
#include "store/definitions.h"

namespace tesma {

class Connection;
class DataModule;
class Dialogs;
class Paths;

// temp/今日の予定.txt: exists only while the window shows it.
inline constexpr char kTodaysScheduleFile[] = "今日の予定.txt";

struct ScheduleField {
  std::string field;
  std::string caption;
};

// The fields listed for a data set: the definitions that the data-alarm dialog lists too, except the
// memo, in file order, each with its display name.
std::vector<ScheduleField> FirstMsgFieldList(const DefinitionTable& definitions);

// The choice lists of the data set the connection points at, for the gathering only: the current data
// set's lists in the store stay as they are.
ChoiceLists FirstMsgSelectRead(Connection& connection);

struct TodaysSchedule {
  std::string text;  // lines joined by CR LF
  bool found = false;
  // A data set that could not be read is left out; what went wrong is here, ready to be shown.
  std::vector<std::string> errors;
};

// FirstMsgDataOut: the heading and, for every data set with entries on today (not in the trash), its
// name and each entry's listed fields. The store's second connection visits the data sets; the
// current data set's connection, lists and definitions stay as they are.
TodaysSchedule FirstMsgDataOut(DataModule& store, std::int32_t today);

// Whether the gathering is due: the option is on and the stored last day is earlier than today (or
// missing or unreadable).
bool TodaysScheduleDue(bool optionOn, const std::string& storedLastDay, std::int32_t today);

// The start-up step: gathers; shows each error; when something was found, writes the text to
// temp/今日の予定.txt, calls show with that file, and removes the file afterwards, whatever happened.
void RunTodaysSchedule(DataModule& store, Dialogs& dialogs, std::int32_t today,
                       const std::function<void(const std::filesystem::path& file)>& show);

}  // namespace tesma

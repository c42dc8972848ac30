#pragma once

// The program-wide state of a run that is no service: plain data, without Qt, so that it can be held
// and tested apart from any window.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "alarms/alarm_list.h"
#include "calendars/my_calendar.h"
#include "store/entry_record.h"

namespace tesma {

// An external text editor of EditerSet.ini: its number in the list (from 1), display name, program
// file name, folder (empty: found through PATH) and options (item 1 for editing, item 2 for viewing).
struct ExternalEditor {
  int number = 0;
  std::string name;
  std::string fileName;
  std::string path;
  std::string option;
  bool operator==(const ExternalEditor&) const = default;
};

// The program-wide state of a run.
struct Session {
  // The current date as yyyymmdd, taken once at start.
  std::int32_t today = 0;
  // Set while the main window is free for input; gates the page keys.
  bool mainKeysActive = false;
  // Clear until the start-up sequence has finished; nothing in the grid is read before.
  bool readingEnabled = false;
  bool simpleReading = true;
  bool myCalendarInTitle = true;
  bool firstStartMessage = false;
  bool autoBackupOn = false;
  // The export folder with its trailing separator and "TESMA2TEXT/".
  std::string exportFolder;
  std::vector<MyCalenderType> myCalendar;
  // InputData: the entry that travels between an opener and the window it opens. The prompt window
  // uses its idNo as a confirmation flag, the choice window as a position.
  ItiranType inputData;
  // CopyBuffer: copies of the entries of the last copy or cut, in row order; pasting leaves it as it is.
  std::vector<ItiranType> copyBuffer;
  // Every alarm of every data set, in load order.
  AlarmList alarmList;
  // The editor a memo is handed to; read at start-up, changed by registering in the editor settings.
  ExternalEditor activeEditor;
};

}  // namespace tesma

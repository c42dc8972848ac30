#pragma once

// What main() makes once and hands to every window: the services, the store and the state the whole
// program shares. Tests build their own with fakes (recording speech, scripted dialogs, a fixed clock,
// a temporary program folder).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "alarms/alarm_list.h"
#include "calendars/my_calendar.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "common/shell.h"
#include "main/view_logic.h"
#include "speech/speech.h"
#include "speech/window_context.h"
#include "store/data_module.h"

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

struct AppContext {
  Paths& paths;
  const Clock& clock;
  Speech& speech;
  Dialogs& dialogs;
  Shell& shell;
  DataModule& store;
  SharedWindowState shared;
  Session session;
  // F1 in every window: the help viewer, once it is part of the program (nothing until then).
  std::function<void(QWidget* window)> openHelp;

  AppContext(Paths& p, const Clock& c, Speech& s, Dialogs& d, Shell& sh, DataModule& st)
      : paths(p), clock(c), speech(s), dialogs(d), shell(sh), store(st) {}
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  // What a window's conventions helper needs.
  WindowContext Window() {
    WindowContext w;
    w.speech = &speech;
    w.dialogs = &dialogs;
    w.shared = &shared;
    w.formIni = paths.FormIni();
    w.gridSizeDat = paths.GridSizeDat();
    w.openHelp = openHelp;
    return w;
  }
  std::string& OpenMode() { return shared.modal.openMode; }
  std::string& ReturnText() { return shared.modal.returnText; }
};

}  // namespace tesma

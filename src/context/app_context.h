#pragma once

// What main() makes once and hands to every window: the services, the store and the state the whole
// program shares. Tests build their own with fakes (recording speech, scripted dialogs, a fixed clock,
// a temporary program folder).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "common/shell.h"
#include "context/session.h"
#include "speech/speech.h"
#include "speech/window_context.h"
#include "store/data_module.h"

namespace tesma {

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
  // The export window over the extraction list's marked entries (mode 1 text files, 2 CSV, 3 iCalendar); empty while
  // the export is not part of the program, and the list's export items then stay disabled.
  std::function<void(QWidget* parent, int mode, std::vector<std::int32_t> ids)> openExport;
  // The user's choice of whether a screen reader runs beside the program, taken at once by the watch that
  // keeps shared.screenReaderAlongside; empty where no watch runs.
  std::function<void(SpeechSettings::ScreenReader)> followScreenReader;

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

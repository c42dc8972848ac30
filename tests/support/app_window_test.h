#pragma once

// A window test with the whole program context: a temporary program folder, a fixed clock (6 May
// 2024, 9:00), a shell that only records, and a real data module on real SQLite files. Test
// programs only.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/paths.h"
#include "context/app_context.h"
#include "recording_shell.h"
#include "store/data_module.h"
#include "test_support.h"
#include "window_test.h"

namespace tesma::test {

// An entry of YoteiTable as a test writes it.
struct EntryRow {
  std::int32_t day;
  int time1;
  const char* subject;
  bool deleted = false;
  const char* memo = "";
  int select1 = 0;
};

class AppWindowTest : public WindowTest {
 protected:
  void SetUp() override;

  // Opens window modally and runs script once its opening announcement is out; the script must
  // close the window.
  template <class Window>
  void RunModal(Window& window, const std::function<void(Window&)>& script) {
    modals_.Push([this, &window, script](QWidget&) {
      WaitForAnnouncement();
      script(window);
    });
    OpenModal(window);
  }
  // The next modal window is a prompt: text goes into its field through the input method and Enter
  // is pressed. mode, when given, is the OpenMode the prompt must have been opened with.
  void AnswerPrompt(const std::string& text, const std::string& mode = {});

  // The shipped definitions (kihon.dat) in the program folder, as installed.
  void UseShippedDefinitions();
  // A data set folder with its tables, made the current data set and left open.
  void OpenDataSet(const std::string& name);
  // A data set with its tables, entries and password, as an earlier run would have left it; none is
  // current afterwards.
  void MakeDataSet(const std::string& name, const std::vector<EntryRow>& rows = {}, const std::string& password = {});

  TempFolder program_;
  Paths paths_{program_.Path()};
  FixedClock clock_{FromLocal(2024, 5, 6, 9, 0)};
  RecordingShell shell_;
  DataModule store_{paths_, dialogs_, clock_, PasswordCost::Minimum()};
  AppContext app_{paths_, clock_, *speech_.speech, dialogs_, shell_, store_};
};

}  // namespace tesma::test

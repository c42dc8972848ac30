#pragma once

// What a window needs from the rest of the program: the speech paths, the message boxes, the state
// that all windows share, and where the window geometry and column widths are kept.

#include <filesystem>
#include <functional>
#include <string>

#include "speech/display_scheme.h"
#include "speech/modal.h"

class QWidget;

namespace tesma {

class Speech;
class Dialogs;

// One per program run; outlives every window.
struct SharedWindowState {
  // The selected text of the focused text field just before the last arrow key was handled
  // (PrevSelection), to tell whether a selection grew or shrank.
  std::string prevSelection;
  // An input-method composition is open (ImeComposing); caret reading keeps quiet meanwhile.
  bool imeComposing = false;
  ModalState modal;
  DisplayState display;
  // Form.ini was missing at start-up (NoGeometryStore): every window opens maximised for the run.
  bool noGeometryStore = false;
};

struct WindowContext {
  Speech* speech = nullptr;
  Dialogs* dialogs = nullptr;
  SharedWindowState* shared = nullptr;
  std::filesystem::path formIni;      // Form.ini
  std::filesystem::path gridSizeDat;  // GridSize.dat
  // Opens the help viewer for F1; empty until the help viewer is wired in.
  std::function<void(QWidget* window)> openHelp;
};

}  // namespace tesma

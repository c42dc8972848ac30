#pragma once

// What a window needs from the rest of the program: the speech paths, the message boxes, the state
// that all windows share, and where the window geometry and column widths are kept.

#include <filesystem>
#include <functional>
#include <string>

#include "speech/window_state.h"

class QWidget;

namespace tesma {

class Speech;
class Dialogs;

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

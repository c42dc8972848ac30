#pragma once

// The state every window shares for a run, kept apart from Qt so that the program's shared state can
// be held and tested without a GUI: what an opener and the window it opens say to each other, the
// display preferences, and what the conventions remember between windows.

#include <string>

namespace tesma {

// What an opener asks of a window it opens (OpenMode, with an initial value in ReturnText) and what
// the window answers (ReturnText; a non-empty text means that something changed).
struct ModalState {
  std::string openMode;    // OpenMode
  std::string returnText;  // ReturnText
};

// The display preferences as the program holds them while it runs (ColorScheme 1..8, ZoomLevel 1..8).
struct DisplayState {
  int colorScheme = 2;
  int zoomLevel = 1;
};

inline constexpr int kColorSchemeCount = 8;
inline constexpr int kZoomLevelCount = 8;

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
  // A screen reader runs beside the program and reads the plain focus moves on standard controls;
  // the program keeps to what only it can say.
  bool screenReaderAlongside = false;
};

}  // namespace tesma

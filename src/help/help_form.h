#pragma once

// THelpF, the help viewer: the chapters and sections of the manual in a two-column grid on the left,
// the text of the chosen one on the right, both read aloud.

#include <QDialog>
#include <filesystem>

#include "help/help_file.h"

class QPlainTextEdit;
class QTableView;

namespace tesma {

struct AppContext;
class Paths;
class WindowConventions;

class THelpF final : public QDialog {
 public:
  THelpF(AppContext& app, HelpBook book, QWidget* parent);

  QTableView* Grid() const { return grid1_; }
  QPlainTextEdit* Memo() const { return memo1_; }

 private:
  bool KeyDown(QWidget* control, QKeyEvent* key);
  // The grid moves to (row, column) and says text.
  void MoveTo(int row, int column, const std::string& text);
  void ShowText();
  int Row() const;
  int Column() const;

  AppContext& app_;
  HelpBook book_;
  WindowConventions* conventions_;
  QTableView* grid1_;
  QPlainTextEdit* memo1_;
  // Until the memo has had the focus, the grid's focus is the opening announcement; afterwards the
  // grid is entered again from the memo.
  bool gridEntered_ = false;
};

// The help text file beside the program.
std::filesystem::path HelpFile(const Paths& paths);

// F1 of every window and the menu's "ヘルプを開く": the viewer, when the help file is there and reads;
// otherwise a message says why.
void OpenHelpViewer(AppContext& app, QWidget* parent);

}  // namespace tesma

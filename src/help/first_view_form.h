#pragma once

// TFirstViewF, today's schedule: the gathered text in one pane, read aloud as the window opens.

#include <QDialog>
#include <functional>

class QPlainTextEdit;

namespace tesma {

struct AppContext;
class WindowConventions;

class TFirstViewF final : public QDialog {
 public:
  // The schedule text file's path comes in ReturnText.
  TFirstViewF(AppContext& app, QWidget* parent);

  QPlainTextEdit* Memo() const { return memo1_; }

 private:
  AppContext& app_;
  WindowConventions* conventions_;
  QPlainTextEdit* memo1_;
};

// The start-up step of the main window: gathers today's entries of every data set and, when there are
// any, shows them. An error is shown and the start-up goes on.
void ShowTodaysSchedule(AppContext& app, QWidget* parent);

}  // namespace tesma

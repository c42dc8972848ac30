#pragma once

// TProbeF, the smallest window there is: one field that starts with ReturnText, Enter answers
// kChanged. It stands for a new window that joins the main menu from its own file alone
// (probe_window.cpp registers it) and is what the menu owner test opens.

#include <QDialog>
#include <string>

class QLineEdit;

namespace tesma {

struct AppContext;
class WindowConventions;

class TProbeF final : public QDialog {
 public:
  static constexpr char kOwner[] = "probe";
  static constexpr char kItemName[] = "ProbeOpen";
  static constexpr char kTrashOwner[] = "trash";

  TProbeF(AppContext& app, QWidget* parent);

  QLineEdit* Edit1() const { return edit1_; }
  // The mode the window was opened in.
  const std::string& Mode() const { return mode_; }

 private:
  WindowConventions* conventions_;
  QLineEdit* edit1_;
  std::string mode_;
};

// What the registered handlers saw: the Tag of the last item chosen and how the last window answered.
struct ProbeLog {
  int tag = 0;
  bool changed = false;
  std::string text;
  int calls = 0;
};
ProbeLog& LastProbe();

}  // namespace tesma

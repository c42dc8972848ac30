#pragma once

// TForm2, the agreement window: the item's agreement text and 同意する / 同意しない. Agreeing to an item
// with a Program folder lets the menu open the install window; agreeing to one without starts the
// item's own program instead.

#include <QDialog>
#include <filesystem>
#include <string>

#include "speech/window_context.h"

class QPlainTextEdit;
class QPushButton;

namespace tesma {
class Shell;
class WindowConventions;
}  // namespace tesma

namespace tesma::setup {

class TForm2 final : public QDialog {
 public:
  static constexpr int kAgreeTag = 1;
  static constexpr int kDisagreeTag = 2;
  static constexpr char kAgreed[] = "同意";

  TForm2(const WindowContext& context, Shell& shell, std::filesystem::path itemFolder, const std::string& agreementText,
         QWidget* parent = nullptr);

  // The agreement result: kAgreed, or empty.
  const std::string& Result() const { return result_; }

 private:
  void ButtonClick(int tag);

  Shell& shell_;
  std::filesystem::path itemFolder_;
  std::string result_;
  WindowConventions* conventions_;
  QPlainTextEdit* memo1_;
  QPushButton* button1_;
  QPushButton* button2_;
};

// The first file of folder (name order) that its owner may run; empty when there is none.
std::filesystem::path FirstProgramOf(const std::filesystem::path& folder);

}  // namespace tesma::setup

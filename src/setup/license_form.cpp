/*
 * Shows the agreement text with an agree and a disagree button and turns the answer into a result
 * the caller reads once the window has closed. The constructor lays the controls out at fixed
 * coordinates, and both buttons end in ButtonClick, which tells them apart by tag. Agreeing gives
 * kAgreed only if the item has a Program folder; otherwise the item's own program is opened and
 * the result stays empty, as it does on disagreeing.
 */
#include "setup/license_form.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "common/shell.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma::setup {
namespace fs = std::filesystem;
namespace {

constexpr char kCaption[] = "ライセンス";
constexpr int kMemoLeft = 20;
constexpr int kMemoTop = 20;
constexpr int kMemoWidth = 560;
constexpr int kMemoHeight = 320;
constexpr int kButtonGap = 15;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 32;

}  // namespace

fs::path FirstProgramOf(const fs::path& folder) {
  std::vector<fs::path> programs;
  std::error_code error;
  // A failing status skips that entry alone, because a successful increment clears error before
  // the loop tests it again. A folder that cannot be opened ends the loop at once, with no
  // programs.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    fs::file_status status = it->status(error);
    if (error || !fs::is_regular_file(status)) continue;
    if ((status.permissions() & fs::perms::owner_exec) == fs::perms::none) continue;
    programs.push_back(it->path());
  }
  if (programs.empty()) return {};
  // Directory order is unspecified, so the smallest path is picked: a.sh comes before b.sh however
  // they were listed.
  return *std::min_element(programs.begin(), programs.end());
}

TForm2::TForm2(const WindowContext& context, Shell& shell, fs::path itemFolder, const std::string& agreementText,
               QWidget* parent)
    : QDialog(parent), shell_(shell), itemFolder_(std::move(itemFolder)) {
  setObjectName(QStringLiteral("Form2"));
  conventions_ = new WindowConventions(this, context);
  WindowConventions& c = *conventions_;
  // Not SetTitle: the memo's own words begin with the caption, which the opening says once.
  setWindowTitle(QString::fromUtf8(kCaption));

  WindowBuilder form(c, WindowBuilder::Layout::None);
  memo1_ = form.Memo({.caption = kCaption, .name = "Memo1", .phrase = std::string(kCaption) + " ", .label = false});
  memo1_->setReadOnly(true);
  memo1_->setPlainText(QString::fromStdString(agreementText));
  memo1_->setGeometry(kMemoLeft, kMemoTop, kMemoWidth, kMemoHeight);
  button1_ = form.Button({.caption = "同意する", .name = "Button1", .tag = kAgreeTag, .phrase = "同意するの 確認"});
  button2_ =
      form.Button({.caption = "同意しない", .name = "Button2", .tag = kDisagreeTag, .phrase = "同意しないの 確認"});
  QFont font = button1_->font();
  font.setPointSize(12);
  // 355 with these constants (20 + 320 + 15), which makes the window 600 wide and 407 high.
  const int top = kMemoTop + kMemoHeight + kButtonGap;
  button1_->setGeometry(20, top, kButtonWidth, kButtonHeight);
  button2_->setGeometry(140, top, kButtonWidth, kButtonHeight);
  for (QPushButton* button : {button1_, button2_}) {
    button->setFont(font);
    connect(button, &QPushButton::clicked, this,
            [this, button] { conventions_->Guarded([&] { ButtonClick(button->property("Tag").toInt()); }); });
  }
  // Enter presses the button that has the focus, as Space does.
  c.SetEnterAction([this] {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
  });
  resize(kMemoLeft * 2 + kMemoWidth, top + kButtonHeight + 20);
  c.FocusOnOpen(memo1_);
}

void TForm2::ButtonClick(int tag) {
  // Whatever is not the agree tag counts as disagreeing, including the 0 that a missing property
  // would give.
  if (tag != kAgreeTag) {
    close();
    return;
  }
  std::error_code error;
  if (fs::is_directory(itemFolder_ / "Program", error)) {
    result_ = kAgreed;
    conventions_->CloseConfirmed(kAgreed);
    return;
  }
  fs::path program = FirstProgramOf(itemFolder_);
  shell_.Open(program.empty() ? itemFolder_.string() : program.string());
  close();
}

}  // namespace tesma::setup

/*
 * Offers a button for each setup item folder and carries the chosen item through to its end. The
 * constructor lists the items once, and a button's tag leads back to its entry in items_, so that
 * list must keep its order while the window lives. A click reads the item's Shortcut.ini, runs the
 * agreement window and, only when its result is kAgreed, the install window with the same parsed
 * data. Either way the menu then closes.
 */
#include "setup/setup_menu_form.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "setup/install_form.h"
#include "setup/license_form.h"
#include "setup/shortcut_ini.h"
#include "speech/modal.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma::setup {
namespace fs = std::filesystem;
namespace {

constexpr int kTop = 20;
constexpr int kStep = 60;
constexpr int kButtonHeight = 50;
constexpr int kLeft = 20;

}  // namespace

std::vector<std::string> SetupItems(const fs::path& folder) {
  std::vector<std::string> items;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // Kept apart from error, so an entry that cannot be examined is passed over without ending the
    // loop.
    std::error_code inner;
    if (it->is_directory(inner) && fs::is_regular_file(it->path() / "Shortcut.ini", inner)) {
      items.push_back(it->path().filename().string());
    }
  }
  std::sort(items.begin(), items.end());
  return items;
}

Tmainf::Tmainf(const WindowContext& context, Shell& shell, SetupEnvironment environment, QWidget* parent)
    : QWidget(parent), context_(context), shell_(shell), environment_(std::move(environment)) {
  setObjectName(QStringLiteral("mainf"));
  conventions_ = new WindowConventions(this, context_);
  WindowConventions& c = *conventions_;
  setWindowTitle(QStringLiteral("メインメニュー Ver.3.02"));

  items_ = SetupItems(environment_.setupFolder);
  WindowBuilder form(c, WindowBuilder::Layout::None);
  // The next free row, moved down by place: two items sit at 20 and 80, the exit button at 140 and
  // the version label at 200.
  int top = kTop;
  auto place = [&](QPushButton* button) {
    button->setGeometry(kLeft, top, kWidth - 50, kButtonHeight);
    top += kStep;
  };
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Item 0 carries tag 1; ItemClick takes the 1 off again.
    const int tag = static_cast<int>(i) + 1;
    QPushButton* button = form.Button({.caption = LiteralCaption(items_[i]),
                                       .name = "Button" + std::to_string(tag),
                                       .tag = tag,
                                       .phrase = items_[i] + "の 確認"});
    place(button);
    connect(button, &QPushButton::clicked, this, [this, tag] { conventions_->Guarded([&] { ItemClick(tag); }); });
    buttons_.push_back(button);
  }
  QPushButton* exit = form.Button({.caption = "終了", .name = "ExitButton", .phrase = "終了の 確認"});
  place(exit);
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  auto* version = new QLabel(QStringLiteral("Ver.2.03 2013/3/14"), this);
  version->setObjectName(QStringLiteral("Label1"));
  version->setGeometry(kLeft, top, kWidth - 50, 24);
  resize(kWidth, top + 24 + kTop);

  c.SetEnterAction([this] {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
  });
  c.FocusOnOpen(buttons_.empty() ? exit : buttons_.front());
}

void Tmainf::ItemClick(int tag) {
  const std::string& item = items_.at(static_cast<std::size_t>(tag) - 1);
  const fs::path itemFolder = environment_.setupFolder / item;
  // A file that cannot be read throws here, so neither window opens and the close at the end is
  // not reached.
  ShortcutIni ini = ReadShortcutIni(itemFolder / "Shortcut.ini");
  bool agreed = false;
  {
    // The block destroys the agreement window before the install window is built, so its answer is
    // kept in agreed.
    TForm2 license(context_, shell_, itemFolder, ini.agreementText, this);
    OpenModal(license);
    agreed = license.Result() == TForm2::kAgreed;
  }
  if (agreed) {
    TForm1 install(context_, environment_, item, std::move(ini), this);
    OpenModal(install);
  }
  close();
}

}  // namespace tesma::setup

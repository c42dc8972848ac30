/*
 * Asks how and where to install one item and starts the installation. The constructor places two
 * buttons and the shortcut boxes at fixed positions, and each button's tag leads through
 * ButtonClick to the standard or the custom path. Both paths settle a folder, ask for confirmation
 * and meet in InstallInto, which reads the boxes, calls InstallItem and closes the window.
 * Answering no on the way returns to the open dialog with nothing copied.
 */
#include "setup/install_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "common/dialogs.h"
#include "common/files.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma::setup {
namespace fs = std::filesystem;
namespace {

// Indexed by place number, so the order must match ShortcutPlace and the arrays of the ini data.
constexpr const char* kCheckCaptions[kShortcutPlaces] = {
    "デスクトップにショートカットを作成",
    "スタートメニューにショートカットを作成",
    "ｽﾀｰﾄﾒﾆｭｰのﾌﾟﾛｸﾞﾗﾑにショートカットを作成",
};

constexpr int kLeft = 20;
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 40;
// 20 + 200 + 16 = 236, just right of the buttons; the labels are then 640 - 236 - 20 = 384 wide.
constexpr int kLabelLeft = kLeft + kButtonWidth + 16;
constexpr int kWidth = 640;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// itemFolder_ is built from the member environment_, as the parameter has been moved from by then.
// The class must therefore declare environment_ before itemFolder_.
TForm1::TForm1(const WindowContext& context, SetupEnvironment environment, const std::string& itemName, ShortcutIni ini,
               QWidget* parent)
    : QDialog(parent),
      environment_(std::move(environment)),
      itemFolder_(environment_.setupFolder / itemName),
      ini_(std::move(ini)) {
  setObjectName(QStringLiteral("Form1"));
  conventions_ = new WindowConventions(this, context);
  WindowConventions& c = *conventions_;
  c.SetTitle(itemName + "のインストール");

  WindowBuilder form(c, WindowBuilder::Layout::None);
  button1_ = form.Button(
      {.caption = "標準インストール", .name = "Button1", .tag = kStandardTag, .phrase = "標準インストールの 確認"});
  button2_ = form.Button({.caption = "カスタムインストール",
                          .name = "Button2",
                          .tag = kCustomTag,
                          .phrase = "カスタムインストールの 確認"});
  // Computed from the same two members as in StandardInstall, so the label names the folder that
  // will be used.
  label1_ = new QLabel(Q(StandardInstallFolder(ini_, environment_.home).string() + " にインストールします"), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label2_ = new QLabel(QStringLiteral("インストールするフォルダを選びます"), this);
  label2_->setObjectName(QStringLiteral("Label2"));
  button1_->setGeometry(kLeft, 20, kButtonWidth, kButtonHeight);
  label1_->setGeometry(kLabelLeft, 20, kWidth - kLabelLeft - kLeft, kButtonHeight);
  button2_->setGeometry(kLeft, 80, kButtonWidth, kButtonHeight);
  label2_->setGeometry(kLabelLeft, 80, kWidth - kLabelLeft - kLeft, kButtonHeight);
  button2_->setVisible(ini_.customAllowed);
  label2_->setVisible(ini_.customAllowed);
  for (int place = 0; place < kShortcutPlaces; ++place) {
    QCheckBox* box = form.Check({.caption = kCheckCaptions[place], .name = "CheckBox" + std::to_string(place + 1)});
    // Tags and object names count from 1, the arrays from 0: place 0 is CheckBox1.
    box->setProperty("Tag", place + 1);
    box->setChecked(true);
    // The rows lie 36 apart, at 140, 176 and 212. A hidden box keeps its row, so the others do not
    // move up.
    box->setGeometry(kLeft, 140 + 36 * place, kWidth - 2 * kLeft, 28);
    box->setVisible(ini_.checkBoxShown[place]);
    checkBoxes_[place] = box;
  }
  for (QPushButton* button : {button1_, button2_}) {
    // button is captured by value because the loop variable is gone when the click comes.
    connect(button, &QPushButton::clicked, this,
            [this, button] { conventions_->Guarded([&] { ButtonClick(button->property("Tag").toInt()); }); });
  }
  c.SetEnterAction([this] {
    // With the focus on a check box the cast gives null and this action does nothing.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
  });
  resize(kWidth, 140 + 36 * kShortcutPlaces + 20);
  c.FocusOnOpen(button1_);
}

void TForm1::ButtonClick(int tag) {
  if (tag == kStandardTag) {
    StandardInstall();
  } else if (tag == kCustomTag && ini_.customAllowed) {
    CustomInstall();
  }
}

void TForm1::StandardInstall() {
  fs::path folder = StandardInstallFolder(ini_, environment_.home);
  if (!conventions_->Context().dialogs->YesNo("標準インストール先" + folder.string() + "にインストールしますか"))
    return;
  InstallInto(folder);
}

void TForm1::CustomInstall() {
  Dialogs& dialogs = *conventions_->Context().dialogs;
  // Holds the home folder as the starting value, and after ChooseFolder the folder used in the
  // questions below.
  std::string chosen = environment_.home.string();
  if (!dialogs.ChooseFolder(chosen, kFolderChooserTitle)) return;
  // Every chosen folder gets the item's own folder inside it, as a drive would.
  if (!dialogs.YesNo(chosen + "に" + ini_.appFolderPath + "を作成し、その中にインストールしますか")) return;
  fs::path folder = fs::path(chosen) / RelativePathOf(ini_.appFolderPath);
  // Done before the last question. InstallItem makes the same call again, which the standard path
  // depends on.
  EnsureWritableFolder(folder);
  if (!dialogs.YesNo("インストール先を" + folder.string() + "に決定しますか")) return;
  InstallInto(folder);
}

void TForm1::InstallInto(const fs::path& folder) {
  std::array<bool, kShortcutPlaces> checked{};
  // A hidden box keeps its start state, checked.
  for (int place = 0; place < kShortcutPlaces; ++place) checked[place] = checkBoxes_[place]->isChecked();
  InstallItem(itemFolder_, ini_, checked, environment_, folder, *conventions_->Context().dialogs);
  // Reached only when InstallItem returns. An exception skips this, the completion message and the
  // closing, but single copy errors do not throw, so the message follows them too.
  installed_ = true;
  conventions_->Context().dialogs->Message("インストールが完了しました");
  conventions_->CloseConfirmed("インストール");
}

}  // namespace tesma::setup

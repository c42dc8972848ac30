/*
 * Lets the user choose one dated backup folder and replace the program's data with it.
 * RestoreClick, the menu entry, first makes sure the destination holds backups, then opens
 * TRestoreF and passes its menu tag along as ReturnText. The constructor turns that text into
 * source_ and fills the list, and RunCon hands the chosen name to RestoreCon, which does the
 * checking, asking and copying. After a restore the window closes with kRestored, and on that
 * answer RestoreClick closes the host as well.
 */
#include "backup/restore_form.h"

#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "backup/restore.h"
#include "common/ini.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "main/menu_owners.h"
#include "speech/menu_bar.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The names are keys: the constructor and SetReadingMode look up DateReading1 and AsListed1
// through Action. The tags of the two reading items equal those of the two buttons (1 and 2),
// which does no harm because the buttons are connected to their own handlers and do not pass
// through MenuClick.
constexpr MenuBarItem kMenus[] = {
    MenuOf("File1", "ファイル(&F)"),
    MenuOf("Reading1", "復元元の読み方", "File1"),
    ItemOf("DateReading1", "日付読み", TRestoreF::kDateReadingTag, "Reading1"),
    ItemOf("AsListed1", "リストのとおり", TRestoreF::kAsListedTag, "Reading1"),
    ItemOf("Exit1", "終了(&X)", TRestoreF::kExitTag, "File1"),
};

}  // namespace

TRestoreF::TRestoreF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("RestoreF"));
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("復元");

  WindowBuilder form(c);
  memo1_ = form.Memo({.caption = "復元元データ", .name = "Memo1", .labelName = "Label1"});
  memo1_->setReadOnly(true);
  memo1_->setProperty("Tag", 1);
  listBox1_ = new QListWidget(this);
  listBox1_->setObjectName(QStringLiteral("ListBox1"));
  listBox1_->setProperty("Tag", 2);
  form.List(listBox1_, {.caption = "復元元の日付フォルダ", .name = "ListBox1", .label = false});
  button1_ = form.Button({.caption = "実行", .name = "Button1", .tag = kRunTag});
  button2_ = form.Button({.caption = "キャンセル", .name = "Button2", .tag = kCancelTag});

  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { MenuClick(item.tag); });
  layout()->setMenuBar(menus_->Bar());
  for (const char* name : {"DateReading1", "AsListed1"}) Action(name)->setCheckable(true);
  readingMode_ = ReadSetting(app_.paths.HasetIni(), haset::kRestoreListReading);
  // A setting other than "2", an empty one included, marks the date reading.
  Action(readingMode_ == "2" ? "AsListed1" : "DateReading1")->setChecked(true);

  // The text is taken out of ReturnText, so the opener's "1" is not left there to be found as this
  // window's answer. "1" selects the automatic backups; "2" and an empty text both give tag 2.
  source_ = RestoreSourceFolder(app_.paths, std::exchange(app_.ReturnText(), {}) == kAutomatic ? 1 : 2);
  memo1_->setPlainText(Q(source_.string()));
  c.ApplyDisplay(memo1_);
  c.ApplyDisplay(listBox1_);
  if (!source_.empty()) {
    for (const std::string& name : BackupList(source_)) listBox1_->addItem(Q(name));
  }
  // With a row chosen from the start, 実行 and ListReading have an item to work on whenever there is
  // a backup.
  if (listBox1_->count() > 0) listBox1_->setCurrentRow(0);

  c.SetFocusText(memo1_, [this] {
    const std::string folder = source_.string();
    if (!opened_) return "復元元のフォルダの 文字入力 " + folder;
    return "復元元のフォルダ　" + folder;
  });
  c.SetFocusText(listBox1_, [this] { return ListReading(); });
  // Enter on the list only repeats the chosen folder; the restore itself starts from button1_.
  c.SetEnterAction([this] {
    if (focusWidget() == listBox1_) conventions_->SpeakLater(ListReading());
  });
  connect(listBox1_, &QListWidget::itemClicked, this,
          [this] { conventions_->Guarded([this] { conventions_->SpeakLater(ListReading()); }); });
  connect(button1_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { RunCon(); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { close(); });
  c.SetOnOpened([this] {
    // The memo's opening words are said once; entering it later says its ordinary ones.
    QTimer::singleShot(0, this, [this] { opened_ = true; });
    if (listBox1_->count() == 0) {
      app_.dialogs.Message("復元するデータがありません");
      button1_->hide();
    }
  });
  c.FocusOnOpen(memo1_);
  resize(520, 360);
}

TRestoreF::~TRestoreF() = default;

QAction* TRestoreF::Action(const std::string& name) const { return menus_->Action(name); }

void TRestoreF::MenuClick(int tag) {
  switch (tag) {
    case kDateReadingTag:
    case kAsListedTag:
      return SetReadingMode(tag);
    case kExitTag:
      close();
      return;
    default:
      return;
  }
}

// Clicking a checkable action makes Qt toggle its mark, so both marks are set here: choosing the
// current mode again leaves it checked instead of clearing it. The mode is saved at once, whether
// or not a restore follows.
void TRestoreF::SetReadingMode(int tag) {
  readingMode_ = tag == kAsListedTag ? "2" : "1";
  Action("DateReading1")->setChecked(tag == kDateReadingTag);
  Action("AsListed1")->setChecked(tag == kAsListedTag);
  WriteSetting(app_.paths.HasetIni(), haset::kRestoreListReading, readingMode_);
}

std::string TRestoreF::ListReading() const {
  if (listBox1_->count() == 0 || !listBox1_->currentItem()) return "復元元のフォルダデータ なし";
  return "復元元の日付フォルダの 選択 " +
         BackupNameReading(listBox1_->currentItem()->text().toStdString(), readingMode_);
}

// Without a current item the name is empty, which RestoreCon answers with its nothing-to-restore
// message. A broken backup closes the window; after a refusal, a failure or a missing backup it
// stays open for another choice.
void TRestoreF::RunCon() {
  BackupServices services{app_.store, app_.paths, app_.dialogs, app_.clock};
  const std::string name = listBox1_->currentItem() ? listBox1_->currentItem()->text().toStdString() : std::string();
  switch (RestoreCon(services, source_, name)) {
    case RestoreOutcome::Restored:
      return conventions_->CloseConfirmed(kRestored);
    case RestoreOutcome::Broken:
      close();
      return;
    default:
      return;
  }
}

namespace {

void RestoreClick(MenuHost& host, const MenuItemSpec& item) {
  AppContext& app = host.App();
  const std::filesystem::path folder = RestoreSourceFolder(app.paths, item.tag);
  if (folder.empty() || BackupList(folder).empty()) {
    app.dialogs.Message("バックアップデータがありません");
    host.ReadTitleAndRow();
    return;
  }
  WindowAnswer answer = OpenWindow<TRestoreF>(app, {.given = std::to_string(item.tag)}, &host.Window());
  if (answer.text == TRestoreF::kRestored) {
    // The data the program holds is gone: it ends, without a backup of the restored sets.
    app.session.autoBackupOn = false;
    // The backup flag is cleared before this call, so the closing already finds it off.
    host.Close();
    return;
  }
  host.ReadTitleAndRow();
}

// Ties the "restore" menu owner to RestoreClick, which has no declaration outside this anonymous
// namespace.
const MenuOwnerRegistration kRestoreMenu{{.owner = "restore", .handler = RestoreClick}};

}  // namespace
}  // namespace tesma

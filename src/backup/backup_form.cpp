/*
 * Shows the data sets in dat beside the backups already made, and starts a manual backup from a
 * button. The constructor builds the controls, the menu and the speech callbacks; the destination
 * and its backups are filled in later, by the callback that runs when the window has opened.
 * folder_ and readingMode_ are the state the handlers share: menu choices change them, are written
 * to the ini file at once, and decide what is listed and spoken. The copying itself is left to
 * ManualBackup, and the last lines connect the window to the main menu.
 */
#include "backup/backup_form.h"

#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "backup/backup.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "main/menu_owners.h"
#include "speech/menu_bar.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

// Decodes UTF-8; toStdString encodes it again where list texts are read back.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The first argument is the name that Action looks up, so the strings passed to Action below must
// match it; the last one names the menu an entry belongs to.
constexpr MenuBarItem kMenus[] = {
    MenuOf("File1", "ファイル(&F)"),
    ItemOf("Folder1", "バックアップ先フォルダ設定", TBackupF::kFolderTag, "File1"),
    MenuOf("Reading1", "バックアップ先の読み方", "File1"),
    ItemOf("DateReading1", "日付読み", TBackupF::kDateReadingTag, "Reading1"),
    ItemOf("AsListed1", "リストのとおり", TBackupF::kAsListedTag, "Reading1"),
    MenuOf("Auto1", "ｵｰﾄﾊﾞｯｸｱｯﾌﾟ", "File1"),
    ItemOf("AutoOn1", "する", TBackupF::kAutoOnTag, "Auto1"),
    ItemOf("AutoOff1", "しない", TBackupF::kAutoOffTag, "Auto1"),
    ItemOf("Exit1", "終了(&X)", TBackupF::kExitTag, "File1"),
};

}  // namespace

TBackupF::TBackupF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("BackupF"));
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("バックアップ");

  WindowBuilder form(c);
  listBox1_ = new QListWidget(this);
  form.List(listBox1_, {.caption = "バックアップ元データ", .name = "ListBox1", .labelName = "Label1"});
  listBox1_->setProperty("Tag", 1);
  memo1_ = form.Memo({.caption = "バックアップ先フォルダ", .name = "Memo1", .labelName = "Label2"});
  memo1_->setReadOnly(true);
  memo1_->setProperty("Tag", 2);
  listBox2_ = new QListWidget(this);
  form.List(listBox2_, {.caption = "バックアップ先データ", .name = "ListBox2", .label = false});
  listBox2_->setProperty("Tag", 3);
  button1_ = form.Button({.caption = "実行", .name = "Button1", .tag = kRunTag});
  button2_ = form.Button({.caption = "キャンセル", .name = "Button2", .tag = kCancelTag});

  // The two submenus number their items from 1 as the file menu does: told apart by their menu.
  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) {
    const std::string menu = item.menu;
    // The submenus must return before the plain tags are tested: kDateReadingTag and kAutoOnTag
    // are 1, as kFolderTag is, and would otherwise open the folder chooser.
    if (menu == "Reading1") return SetReadingMode(item.tag);
    if (menu == "Auto1") return SetAutoBackup(item.tag);
    if (item.tag == kFolderTag) return ChooseFolderCon();
    if (item.tag == kExitTag) close();
  });
  layout()->setMenuBar(menus_->Bar());
  // Only a checkable action can show a check mark, so this comes before the setChecked calls.
  for (const char* name : {"DateReading1", "AsListed1", "AutoOn1", "AutoOff1"}) Action(name)->setCheckable(true);
  readingMode_ = ReadSetting(app_.paths.HasetIni(), haset::kBackupListReading);
  // A missing or unknown setting marks the date reading, in step with BackupNameReading, which
  // tests for "2" alone.
  Action(readingMode_ == "2" ? "AsListed1" : "DateReading1")->setChecked(true);
  // The mark follows the running session, not the ini file.
  Action(app_.session.autoBackupOn ? "AutoOn1" : "AutoOff1")->setChecked(true);

  const std::string entries = FolderEntries(app_.paths.DataRoot());
  // For information only: whatever row is selected here, a backup copies all of dat.
  for (int n = 1; n <= FieldCount(entries); ++n) listBox1_->addItem(Q(FieldOf(entries, n)));
  if (listBox1_->count() > 0) listBox1_->setCurrentRow(0);
  listBox2_->setSortingEnabled(true);
  for (QWidget* control : std::initializer_list<QWidget*>{listBox1_, memo1_, listBox2_}) c.ApplyDisplay(control);

  // The text is built each time it is asked for, so it follows the current row.
  c.SetFocusText(listBox1_, [this] {
    const std::string item = listBox1_->currentItem() ? listBox1_->currentItem()->text().toStdString() : "";
    // The wording changes once opened_ is set, so the first announcement differs from later ones.
    return (opened_ ? "バックアップ元　データ " : "バックアップ元データ ") + item;
  });
  c.SetFocusText(memo1_, [this] { return "バックアップ先フォルダ " + folder_.string(); });
  c.SetFocusText(listBox2_, [this] { return BackupListReading(); });
  // Enter on either list repeats its current row; on other controls this action does nothing.
  c.SetEnterAction([this] {
    if (focusWidget() == listBox1_ || focusWidget() == listBox2_)
      conventions_->SpeakLater(conventions_->FocusText(focusWidget()));
  });
  connect(listBox2_, &QListWidget::itemClicked, this,
          [this] { conventions_->Guarded([this] { conventions_->SpeakLater(BackupListReading()); }); });
  connect(button1_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { RunCon(); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { close(); });
  c.SetOnOpened([this] {
    // A zero timer fires only when control is back in an event loop, so text asked for before then
    // still gets the opening wording. With this as its context, it is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { opened_ = true; });
    BackupServices services{app_.store, app_.paths, app_.dialogs, app_.clock};
    // May create the folder, write the setting and show a message, which is why it waits until the
    // window is open.
    folder_ = LoadBackupFolder(services);
    memo1_->setPlainText(Q(folder_.string()));
    FillBackups();
  });
  c.FocusOnOpen(listBox1_);
  Maximise(*this);
}

TBackupF::~TBackupF() = default;

QAction* TBackupF::Action(const std::string& name) const { return menus_->Action(name); }

// Lists what folder_ holds now, so folder_ must be set before the call. Row 0 is the first name in
// sort order, the oldest stamp; with no backups there is no current row, which BackupListReading
// reports as なし.
void TBackupF::FillBackups() {
  listBox2_->clear();
  for (const std::string& name : BackupList(folder_)) listBox2_->addItem(Q(name));
  if (listBox2_->count() > 0) listBox2_->setCurrentRow(0);
}

std::string TBackupF::BackupListReading() const {
  if (!listBox2_->currentItem()) return "バックアップ先データ なし";
  // The list keeps the plain folder names and converts them only for speech, so a new reading mode
  // works without refilling it.
  return "バックアップ先データ " + BackupNameReading(listBox2_->currentItem()->text().toStdString(), readingMode_);
}

void TBackupF::ChooseFolderCon() {
  // Goes in as the starting folder and comes back as the choice. Cancelling, or declining to
  // create a missing folder, leaves folder_ and the setting as they were.
  std::string chosen = folder_.string();
  if (!app_.dialogs.ChooseFolder(chosen, kFolderChooserTitle)) return;
  std::error_code ec;
  if (!std::filesystem::is_directory(chosen, ec)) {
    if (!app_.dialogs.YesNo(chosen + " はありません。作成しますか")) return;
    std::filesystem::create_directories(chosen, ec);
    if (ec) throw TesmaError(chosen + " を作成できません (" + ec.message() + ")");
  }
  // Reached only when the folder exists, since a failed creation has thrown above. FillBackups
  // reads folder_, so the assignment has to come first.
  folder_ = chosen;
  WriteSetting(app_.paths.HasetIni(), haset::kBackupFolder, folder_.string());
  memo1_->setPlainText(Q(folder_.string()));
  FillBackups();
  memo1_->setFocus();
  conventions_->SpeakLater("バックアップ先フォルダ " + folder_.string());
}

// A click toggles a checkable action by itself, so choosing the marked entry again would clear it.
// Setting both marks from the tag leaves exactly one of the pair on.
void TBackupF::SetReadingMode(int tag) {
  readingMode_ = tag == kAsListedTag ? "2" : "1";
  Action("DateReading1")->setChecked(tag == kDateReadingTag);
  Action("AsListed1")->setChecked(tag == kAsListedTag);
  WriteSetting(app_.paths.HasetIni(), haset::kBackupListReading, readingMode_);
}

void TBackupF::SetAutoBackup(int tag) {
  // The session flag changes the running program; the words written below keep the choice in the
  // ini file.
  app_.session.autoBackupOn = tag == kAutoOnTag;
  Action("AutoOn1")->setChecked(tag == kAutoOnTag);
  Action("AutoOff1")->setChecked(tag == kAutoOffTag);
  WriteSetting(app_.paths.HasetIni(), haset::kAutoBackup, tag == kAutoOnTag ? "する" : "しない");
}

// Closes after a yes and after a no alike. A TesmaError from ManualBackup skips the close, so the
// window stays open. The folder it returns is not needed, because the window is about to go.
void TBackupF::RunCon() {
  if (app_.dialogs.YesNo("バックアップを実行しますか", "バックアップ確認")) {
    BackupServices services{app_.store, app_.paths, app_.dialogs, app_.clock};
    ManualBackup(services);
  }
  close();
}

namespace {

void BackupClick(MenuHost& host, const MenuItemSpec&) {
  OpenWindow<TBackupF>(host.App(), {}, &host.Window());
  // Runs once OpenWindow has returned, to speak the calling window's position again.
  host.ReadTitleAndRow();
}

// Ties the owner name "backup" to BackupClick, which nothing else here refers to.
const MenuOwnerRegistration kBackupMenu{{.owner = "backup", .handler = BackupClick}};

}  // namespace
}  // namespace tesma

/*
 * Lets the user choose an iCalendar file from a menu, asks for a period of dates in a window and
 * hands both to the import. The menu handler checks that the file exists and opens the window with
 * its path. The buttons, the import menu item and F5 all end in InportCon, which turns the two
 * date fields into yyyymmdd numbers and picks the current or a new data set by tag. A completed
 * import closes the window with the answer text kImported, and the menu handler closes the main
 * window on that text alone.
 */
#include "transfer/ical_inport_form.h"

#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include "common/dates.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "common/text.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "main/menu_owners.h"
#include "main/sinki_data_sakusei_form.h"
#include "speech/menu_bar.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"
#include "store/data_module.h"
#include "transfer/import_commands.h"

namespace tesma {
namespace {

constexpr MenuBarItem kMenus[] = {
    MenuOf("file", "ファイル(&F)"),
    ItemOf("Inport1", "取り込みの実行        F5", TIcalInportF::kCurrentTag, "file"),
    ItemOf("Exit1", "終了(&X)", TIcalInportF::kExitTag, "file"),
};

QString DateShown(std::int32_t date) { return QString::fromStdString(DateText(date, "年月日")); }

}  // namespace

TIcalInportF::TIcalInportF(AppContext& app, std::filesystem::path file, QWidget* parent)
    : QDialog(parent), app_(app), file_(std::move(file)) {
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("iCalendarファイル");
  WindowBuilder form(c);
  edit1_ = form.Edit({.caption = "取り込む期間の開始日", .name = "Edit1", .labelName = "Label1"});
  edit2_ = form.Edit({.caption = "取り込む期間の終了日", .name = "Edit2", .labelName = "Label2"});
  // From the start of last year to the end of next year: what a calendar of a phone usually holds.
  const int year = app_.session.today / 10000;
  // With today 20250610 the year is 2025, so the period starts at 2024 * 10000 + 101 = 20240101
  // and ends at 2026 * 10000 + 1231 = 20261231.
  edit1_->setText(DateShown((year - 1) * 10000 + 101));
  edit2_->setText(DateShown((year + 1) * 10000 + 1231));
  button1_ = form.Button({.caption = "現在のデータに取り込み", .name = "Button1"});
  button2_ = form.Button({.caption = "新規データに取り込み", .name = "Button2", .tag = kNewTag});
  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { MenuClick(item.tag); });
  layout()->setMenuBar(menus_->Bar());

  connect(button1_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { InportCon(kCurrentTag); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { InportCon(kNewTag); }); });
  c.SetKeyHandler([this](QWidget* control, QKeyEvent* key) {
    // Enter on the numeric keypad arrives with KeypadModifier, so a test for no modifier alone
    // would miss it.
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    if (key->key() == Qt::Key_F5 && plain) {
      InportCon(kCurrentTag);
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain &&
        (control == edit1_ || control == edit2_)) {
      SettleDate(static_cast<QLineEdit*>(control));
      return true;
    }
    return false;
  });
  c.FocusOnOpen(edit1_);
}

TIcalInportF::~TIcalInportF() = default;

// The fields may hold the shown form with 年, 月 and 日 as well as typed input. "2024年 1月 1日" loses
// its spaces and becomes "2024/1/1" before it is parsed. An empty field gives 0, which the import
// refuses as a date.
std::int32_t TIcalInportF::DateOfEdit(const QLineEdit* edit) const {
  std::string text = Trim(edit->text().toStdString());
  if (text.find("年") != std::string::npos) {
    text = ReplaceAll(ReplaceAll(ReplaceAll(ReplaceAll(text, " ", ""), "年", "/"), "月", "/"), "日", "");
  }
  if (text.empty()) return 0;
  return DateInputOf(text, app_.session.today / 10000);
}

// A date that cannot be used leaves the typed text in the field for correction. A good one is
// replaced by its full form, which DateOfEdit can take apart again.
void TIcalInportF::SettleDate(QLineEdit* edit) {
  const std::int32_t date = DateOfEdit(edit);
  if (date <= 0) return app_.dialogs.Message("日付入力エラー", "確認");
  edit->setText(DateShown(date));
  conventions_->SpeakLater(edit->text().toStdString());
}

void TIcalInportF::MenuClick(int tag) {
  if (tag == kExitTag) {
    close();
    return;
  }
  InportCon(tag);
}

// The dates are read from the fields at this moment, so a date typed but not confirmed with Enter
// counts too. For kCurrentTag the runner stays empty, which is how IcalInportCon knows that no new
// data set is wanted.
void TIcalInportF::InportCon(int tag) {
  NewDataSetRunner newDataSet;
  if (tag == kNewTag) {
    newDataSet = [this] { return OpenWindow<TSinkiDataSakuseiF>(app_, {}, true, this).Changed(); };
  }
  switch (IcalInportCon(app_.store, app_.dialogs, file_, DateOfEdit(edit1_), DateOfEdit(edit2_), newDataSet)) {
    case ImportOutcome::Imported:
      conventions_->CloseConfirmed(kImported);
      return;
    case ImportOutcome::Close:
    case ImportOutcome::StayOpen:
      return;
  }
}

namespace {

// "iCalendarデータの取り込み(&L)": the file, then the window; a completed import ends the program.
void IcalInportClick(MenuHost& host, const MenuItemSpec&) {
  AppContext& app = host.App();
  const std::string file =
      app.dialogs.ChooseFile("開く", Paths::DocumentsFolder().string(), "iCalendar files (*.ics *.ICS)");
  if (file.empty()) return;
  // With the error_code overload, a path that cannot be examined counts as a missing file instead
  // of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    app.dialogs.Message("取り込みするファイルがありません");
    host.ReadTitleAndRow();
    return;
  }
  WindowAnswer answer = OpenWindow<TIcalInportF>(app, {.given = file}, std::filesystem::path(file), &host.Window());
  if (answer.text == TIcalInportF::kImported) {
    host.Window().close();
    return;
  }
  host.ReadTitleAndRow();
}

const MenuOwnerRegistration kIcalImportMenu{{.owner = "ical_import", .handler = IcalInportClick}};

}  // namespace
}  // namespace tesma

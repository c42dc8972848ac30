/*
 * Runs the window for one entry's alarm and the main window's menu handler that opens it. The
 * handler passes the alarm's id or "0" through ReturnText; the constructor takes it out and looks
 * the alarm up into opened_, which fills the fields and later tells the buttons which alarm to
 * replace or cancel. Both buttons ask for confirmation, change the file and the list, and close
 * with a return text. The handler refreshes the alarm marks when that answer is not empty.
 */
#include "alarms/data_ararm_form.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include "alarms/alarm_form_parts.h"
#include "alarms/kantan_ararm_form.h"
#include "common/dates.h"
#include "common/text.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "main/mainPF.h"
#include "main/menu_owners.h"
#include "main/view_logic.h"
#include "speech/menu_bar.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {

namespace {

constexpr MenuBarItem kMenus[] = {
    MenuOf("File1", "ファイル(&F)"),
    ItemOf("Exit1", "終了(&X)", TDataArarmF::kExitTag, "File1"),
};

RowSpec ReadOnlyRow(const char* caption, const char* name, const char* labelName) {
  return {.caption = caption, .name = name, .labelName = labelName, .phrase = std::string(caption) + " "};
}
RowSpec InputRow(const char* caption, const char* name, const char* labelName) {
  return {.caption = caption, .name = name, .labelName = labelName, .phrase = std::string(caption) + "の　文字入力 "};
}
RowSpec ListRow(const char* caption, const char* name, const char* labelName) {
  return {.caption = caption, .name = name, .labelName = labelName, .phrase = std::string(caption) + "の選択 "};
}

// TForm1.ArarmSetClick: both items of アラーム設定.
void ArarmSetClick(MenuHost& host, const MenuItemSpec& item) {
  AppContext& app = host.App();
  // The cast gives null when the host is not the main window; the data alarm item then does
  // nothing, while the simple alarm still opens.
  auto* form = dynamic_cast<TForm1*>(&host.Window());
  if (item.tag == TDataArarmF::kDataAlarmTag) {
    if (!form || form->ViewCount() == 0) return;
    const int row = form->CurrentRow();
    // Rows count from 1 and the entries from 0, so row 3 reads index 2. A row of 0 wraps to a huge
    // index, and at() throws instead of reading outside the vector.
    const std::int32_t idNo = form->ViewEntries().at(static_cast<std::size_t>(row - 1)).idNo;
    // The 'A' in the number cell decides whether the window looks for an existing alarm. The idNo
    // goes along separately, since a new alarm needs it too.
    const bool marked = form->NumberCellText(row).find('A') != std::string::npos;
    WindowAnswer answer =
        OpenWindow<TDataArarmF>(app, {.given = marked ? std::to_string(idNo) : "0"}, idNo, &host.Window());
    if (!answer.Empty()) form->ARarmHyojiCon();
  } else {
    OpenWindow<TKantanArarmF>(app, {}, &host.Window());
  }
  host.ReadTitleAndRow();
}

const MenuOwnerRegistration kAlarmMenu{{.owner = "alarms", .handler = ArarmSetClick}};

}  // namespace

TDataArarmF::TDataArarmF(AppContext& app, std::int32_t entryId, QWidget* parent)
    : QDialog(parent), app_(app), entryId_(entryId) {
  // Taking the text out also empties ReturnText, so the id that was passed in cannot be mistaken
  // for this window's answer.
  const std::string given = std::exchange(app_.ReturnText(), {});
  const std::string dataName = app_.store.CurrentDataName();
  // Fewer than ten digits means at most 999999999, which fits in 32 bits. Empty text, other
  // characters and longer numbers all become 0, meaning no alarm.
  const std::int32_t givenId = IsAllDigits(given) && !given.empty() && given.size() < 10 ? ToInt(given) : 0;
  // When the list has no active alarm for the id, opened_ keeps entryId 0 and the window behaves
  // as for a new alarm.
  if (givenId > 0) opened_ = OpenDataAlarm(app_.session.alarmList, givenId, dataName);

  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("データアラーム設定");

  WindowBuilder form(c);
  edit1_ = form.Edit(ReadOnlyRow("データ名", "Edit1", "Label1"));
  edit2_ = form.Edit(ReadOnlyRow("ID", "Edit2", "Label2"));
  edit3_ = form.Edit(ReadOnlyRow("現在の日時", "Edit3", "Label3"));
  edit4_ = form.Edit(InputRow("設定日付", "Edit4", "Label4"));
  edit5_ = form.Edit(InputRow("設定時間", "Edit5", "Label5"));
  comboBox1_ = form.Combo(ListRow("アラーム設定", "ComboBox1", "Label6"));
  comboBox2_ = form.Combo(ListRow("WAVE設定", "ComboBox2", "Label7"));
  button1_ = form.Button({.caption = "セット", .name = "Button1", .tag = kSetTag, .phrase = "セットの　確認"});
  button2_ = form.Button(
      {.caption = "設定キャンセル", .name = "Button2", .tag = kCancelTag, .phrase = "設定キャンセルの　確認"});
  for (QWidget* control :
       std::initializer_list<QWidget*>{edit1_, edit2_, edit3_, edit4_, edit5_, comboBox1_, comboBox2_}) {
    if (QLabel* label = form.LabelOf(control)) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }

  for (QLineEdit* e : {edit1_, edit2_, edit3_}) e->setReadOnly(true);
  edit1_->setText(QString::fromStdString(dataName));
  edit2_->setText(QString::number(entryId_));
  edit3_->setText(QString::fromStdString(NowText(app_.clock)));
  // An existing alarm fills the fields with its own values; otherwise they start from the clock's
  // date and time.
  const bool had = opened_.entryId > 0;
  edit4_->setText(QString::fromStdString(LongDateText(had ? opened_.date : TodayOf(app_.clock))));
  edit5_->setText(QString::number(had ? opened_.time : MinuteOf(app_.clock)));
  // With the input method off, typed digits reach the field directly instead of going through
  // Japanese conversion.
  edit5_->setAttribute(Qt::WA_InputMethodEnabled, false);
  for (QLineEdit* e : {edit4_, edit5_}) c.TakeNumbers(e);
  FillKindList(comboBox1_, had ? opened_.kind : kWaveAndDialog);
  FillSoundList(comboBox2_, app_.paths.ProgramFolder().string(), had ? opened_.sound : std::string());
  // Button2Click passes opened_.entryId on unchecked, so it relies on this button being disabled
  // when there is no alarm.
  button2_->setEnabled(had);

  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) {
    if (item.tag == kExitTag) close();
  });
  layout()->setMenuBar(menus_->Bar());

  CheckOnLeave(edit4_, [this] { DateFieldCheck(edit4_, app_.dialogs, CurrentYear()); });
  CheckOnLeave(edit5_, [this] { TimeFieldCheck(edit5_, app_.dialogs); });
  // Connected after the fields are filled, so the setText calls above do not trigger
  // UpdateButton1.
  connect(edit4_, &QLineEdit::textChanged, this, &TDataArarmF::UpdateButton1);
  connect(edit5_, &QLineEdit::textChanged, this, &TDataArarmF::UpdateButton1);
  connect(button1_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { Button1Click(); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { Button2Click(); }); });
  c.SetEnterAction([this] { EnterKey(); });
  c.FocusOnOpen(edit1_);
}

TDataArarmF::~TDataArarmF() = default;

// Dates are numbers with the year in front of four digits for month and day, so 20310405 / 10000
// gives 2031. The clock is read on each call, so a window left open into a new year follows it.
int TDataArarmF::CurrentYear() const { return TodayOf(app_.clock) / 10000; }

// Only emptiness is tested here; whether the text is a usable date or time is decided in
// Button1Click.
void TDataArarmF::UpdateButton1() { button1_->setEnabled(!edit4_->text().isEmpty() && !edit5_->text().isEmpty()); }

// Enter in the date or time field checks that field and does not press "セット". It presses a button
// only when that button has the focus and is enabled.
void TDataArarmF::EnterKey() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == edit4_) {
    DateFieldCheck(edit4_, app_.dialogs, CurrentYear());
  } else if (focus == edit5_) {
    TimeFieldCheck(edit5_, app_.dialogs);
  } else if (auto* button = qobject_cast<QPushButton*>(focus); button && button->isEnabled()) {
    button->click();
  }
}

void TDataArarmF::Button1Click() {
  const std::string dataName = app_.store.CurrentDataName();
  const std::int32_t date = DateInputOf(edit4_->text().toStdString(), CurrentYear());
  const std::string timeText = edit5_->text().toStdString();
  const std::int32_t time = timeText.empty() ? kBadTime : TimeInputOf(timeText);
  const int kind = comboBox1_->currentIndex();
  const std::string sound = comboBox2_->currentText().toStdString();
  std::string refusal;
  QLineEdit* offending = nullptr;
  // Problems are reported one at a time. A usable date and time go to DataAlarmRefusal, which
  // includes the WAVE check; otherwise the WAVE check comes first, then the date, then the time.
  // With both fields wrong, only the date is named and focused.
  if (date != 0 && time != kBadTime) {
    refusal = DataAlarmRefusal(app_.session.alarmList, opened_, dataName, date, time, kind, sound);
  } else if (sound == kNoWaveFile && kind == kWaveOnly) {
    refusal = kNoWaveForWaveOnlyMessage;
  } else if (date == 0) {
    refusal = kDateInputMessage;
    offending = edit4_;
  } else {
    refusal = kTimeRangeMessage;
    offending = edit5_;
  }
  if (!refusal.empty()) {
    app_.dialogs.Message(refusal);
    if (offending) offending->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (!app_.dialogs.YesNo(kRegisterQuestion)) return;
  // From here on the parsed values are used, not the typed text: the fields show them, and the
  // file receives the time without leading zeros.
  edit4_->setText(QString::fromStdString(LongDateText(date)));
  edit5_->setText(QString::number(time));
  // opened_ says which old alarm is replaced, and entryId_ says which entry the new one belongs
  // to; for a first alarm only entryId_ is set.
  SetDataAlarm(app_.session.alarmList, app_.paths, dataName, opened_, entryId_, date, std::to_string(time), kind,
               sound);
  conventions_->CloseConfirmed(kAlarmSetReturnText);
}

void TDataArarmF::Button2Click() {
  if (!app_.dialogs.YesNo("アラーム設定をキャンセルしますか")) return;
  CancelDataAlarm(app_.session.alarmList, app_.paths, app_.store.CurrentDataName(), opened_.entryId);
  conventions_->CloseConfirmed(kAlarmSetReturnText);
}

}  // namespace tesma

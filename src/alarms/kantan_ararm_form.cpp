/*
 * Runs the window that sets an alarm for today from a time, a kind and a sound. The constructor
 * fills the fields from the clock and the Wave folder. ArarmSetClick then goes through the time
 * check, the refusal test and the confirmation question in that order, and only after all three
 * does it write the alarm and close with a return text. A stop at one of these steps returns with
 * the window still open, so the input can be corrected.
 */
#include "alarms/kantan_ararm_form.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include "alarms/alarm_form_parts.h"
#include "alarms/alarm_setting.h"
#include "common/dates.h"
#include "common/text.h"
#include "context/app_context.h"
#include "speech/menu_bar.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {

namespace {

constexpr MenuBarItem kMenus[] = {
    MenuOf("File1", "ファイル(&F)"),
    ItemOf("Exit1", "終了(&X)", TKantanArarmF::kExitTag, "File1"),
};

}  // namespace

TKantanArarmF::TKantanArarmF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  // Text left by an earlier window would otherwise look like an answer from this one when it is
  // closed without setting an alarm.
  app_.ReturnText().clear();
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("簡単アラーム設定");

  WindowBuilder form(c);
  edit1_ = form.Edit({.caption = "現在の日時", .name = "Edit1", .labelName = "Label1", .phrase = "現在の日時 "});
  edit2_ =
      form.Edit({.caption = "設定時間", .name = "Edit2", .labelName = "Label2", .phrase = "設定時間の　文字入力 "});
  comboBox1_ = form.Combo(
      {.caption = "アラーム設定", .name = "ComboBox1", .labelName = "Label3", .phrase = "アラーム設定の選択 "});
  comboBox2_ =
      form.Combo({.caption = "WAVE設定", .name = "ComboBox2", .labelName = "Label4", .phrase = "WAVE設定の選択 "});
  button1_ = form.Button({.caption = "セット", .name = "Button1", .tag = kSetTag, .phrase = "セットの　確認"});
  for (QLabel* label :
       {form.LabelOf(edit1_), form.LabelOf(edit2_), form.LabelOf(comboBox1_), form.LabelOf(comboBox2_)}) {
    if (label) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }

  edit1_->setReadOnly(true);
  edit1_->setText(QString::fromStdString(NowText(app_.clock)));
  // Keeps Japanese conversion from catching the digits before they reach the field.
  edit2_->setAttribute(Qt::WA_InputMethodEnabled, false);
  c.TakeNumbers(edit2_);
  // Padded to four digits, so 705 is shown as "0705".
  edit2_->setText(QString::fromStdString(PadNumber(MinuteOf(app_.clock), "0", 4)));
  FillKindList(comboBox1_, kWaveAndDialog);
  FillSoundList(comboBox2_, app_.paths.ProgramFolder().string(), {});

  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) {
    if (item.tag == kExitTag) close();
  });
  layout()->setMenuBar(menus_->Bar());

  CheckOnLeave(edit2_, [this] { TimeFieldCheck(edit2_, app_.dialogs); });
  // Follows later edits only, since the first text is already in place.
  connect(edit2_, &QLineEdit::textChanged, this,
          [this](const QString& text) { button1_->setEnabled(!text.isEmpty()); });
  connect(button1_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { ArarmSetClick(); }); });
  c.SetEnterAction([this] { EnterKey(); });
  c.FocusOnOpen(edit1_);
}

TKantanArarmF::~TKantanArarmF() = default;

// Enter in the time field only checks it; setting the alarm takes Enter on the button itself.
void TKantanArarmF::EnterKey() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == edit2_) {
    TimeFieldCheck(edit2_, app_.dialogs);
  } else if (focus == button1_ && button1_->isEnabled()) {
    button1_->click();
  }
}

void TKantanArarmF::ArarmSetClick() {
  if (!TimeFieldCheck(edit2_, app_.dialogs)) return;
  const std::string timeText = edit2_->text().toStdString();
  if (timeText.empty()) return;
  // The date is read at the click, not when the window opened, so a window left open past midnight
  // sets the alarm for the new day. The refusal test and the written alarm share this one value.
  const std::int32_t today = TodayOf(app_.clock);
  const int kind = comboBox1_->currentIndex();
  const std::string sound = comboBox2_->currentText().toStdString();
  // The list is searched by the parsed number, while AddSimpleAlarm below receives the text as it
  // stands in the field.
  const std::string refusal = SimpleAlarmRefusal(app_.session.alarmList, today, TimeInputOf(timeText), kind, sound);
  if (!refusal.empty()) {
    app_.dialogs.Message(refusal);
    return;
  }
  if (!app_.dialogs.YesNo(kRegisterQuestion)) return;
  AddSimpleAlarm(app_.session.alarmList, app_.paths, today, timeText, kind, sound);
  conventions_->CloseConfirmed(kAlarmSetReturnText);
}

}  // namespace tesma

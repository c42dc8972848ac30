/*
 * Helpers for entering an alarm: they turn the clock into text and numbers, fill the two combo
 * boxes, and check the time and date fields. A check returns true when the field is empty or was
 * rewritten in its normal form, and false after it has shown a box and taken the focus back. The
 * same checks can be run when the user leaves a field, through an event filter that reacts only to
 * focus changes made by the user.
 */
#include "alarms/alarm_form_parts.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include "alarms/alarm_setting.h"
#include "common/clock.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "main/view_logic.h"

namespace tesma {

namespace {

// Belongs to the edit as its child and is deleted with it.
class LeaveFilter final : public QObject {
 public:
  LeaveFilter(QLineEdit* edit, std::function<void()> check) : QObject(edit), check_(std::move(check)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut && !running_) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Focus lost to a popup, to another window or by a setFocus call with OtherFocusReason is
      // not in this list and runs no check.
      if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
          reason == Qt::ShortcutFocusReason) {
        // The check may open a box and move the focus, which can bring another focus-out here
        // before it returns; the flag keeps the check from starting inside itself.
        running_ = true;
        check_();
        running_ = false;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> check_;
  bool running_ = false;
};

}  // namespace

std::string NowText(const Clock& clock) {
  LocalDateTime t = ToLocal(clock.Now());
  return std::to_string(t.year) + "年" + std::to_string(t.month) + "月" + std::to_string(t.day) + "日" +
         std::to_string(t.hour) + "時" + std::to_string(t.minute) + "分";
}

std::int32_t TodayOf(const Clock& clock) {
  LocalDateTime t = ToLocal(clock.Now());
  return t.year * 10000 + t.month * 100 + t.day;
}

std::int32_t MinuteOf(const Clock& clock) {
  LocalDateTime t = ToLocal(clock.Now());
  return t.hour * 100 + t.minute;
}

void FillKindList(QComboBox* combo, int kind) {
  for (const char* item : {"WAVEとダイアログ", "WAVEを鳴らす", "ダイアログ"}) combo->addItem(QString::fromUtf8(item));
  // The item index is the kind number itself, so the order of the texts must match AlarmKind. A
  // number outside 0 to 2 selects the first item.
  combo->setCurrentIndex(kind >= 0 && kind <= 2 ? kind : 0);
}

void FillSoundList(QComboBox* combo, const std::string& programFolder, const std::string& sound) {
  const std::vector<std::string> names = WaveList(programFolder);
  int current = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    combo->addItem(QString::fromStdString(names[i]));
    if (names[i] == sound) current = static_cast<int>(i);
  }
  combo->setCurrentIndex(current);
}

bool TimeFieldCheck(QLineEdit* edit, Dialogs& dialogs) {
  const std::string text = edit->text().toStdString();
  if (text.empty()) return true;
  const std::int32_t n = TimeInputOf(text);
  if (n == kBadTime) {
    dialogs.Message(kTimeRangeMessage);
    // With this reason, a neighbouring field that just received the focus gives it back without
    // its own leave check running.
    edit->setFocus(Qt::OtherFocusReason);
    return false;
  }
  edit->setText(QString::number(n));
  return true;
}

bool DateFieldCheck(QLineEdit* edit, Dialogs& dialogs, int currentYear) {
  const std::string text = edit->text().toStdString();
  if (text.empty()) return true;
  const std::int32_t date = DateInputOf(text, currentYear);
  if (date == 0) {
    dialogs.Message(kDateInputMessage);
    edit->setFocus(Qt::OtherFocusReason);
    return false;
  }
  edit->setText(QString::fromStdString(LongDateText(date)));
  return true;
}

void CheckOnLeave(QLineEdit* edit, std::function<void()> check) {
  edit->installEventFilter(new LeaveFilter(edit, std::move(check)));
}

}  // namespace tesma

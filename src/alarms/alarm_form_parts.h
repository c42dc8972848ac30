#pragma once

// What the two alarm setting windows share: the current date and time as they show it, the kind
// list, and the checks of the date and time fields when they are left or Enter is pressed in them.

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QLineEdit;

namespace tesma {

class Clock;
class Dialogs;

inline constexpr char kAlarmSetReturnText[] = "アラームセット";
inline constexpr char kTimeRangeMessage[] = "時間は0時0分から23時59分までにして下さい";
inline constexpr char kDateInputMessage[] = "日付入力エラー";
inline constexpr char kRegisterQuestion[] = "アラーム設定を登録しますか";

// "2005年3月19日9時5分"
std::string NowText(const Clock& clock);
// Today as yyyymmdd and this minute as hhmm by the clock.
std::int32_t TodayOf(const Clock& clock);
std::int32_t MinuteOf(const Clock& clock);
// The kinds, in the order of their numbers.
void FillKindList(QComboBox* combo, int kind);
// The sounds of the program's Wave folder, the given one current when it is there.
void FillSoundList(QComboBox* combo, const std::string& programFolder, const std::string& sound);

// The time field's check: digits up to 2359 with minutes under 60 are rewritten as the plain number,
// a text with anything else becomes 0; out of range, the box and the focus back. An empty field passes.
bool TimeFieldCheck(QLineEdit* edit, Dialogs& dialogs);
// The date field's check: a date is rewritten in the long form; anything else, the box and the focus back.
bool DateFieldCheck(QLineEdit* edit, Dialogs& dialogs, int currentYear);

// Runs check when the field is left for another control of the window (not when a box takes the
// focus, nor when the window closes).
void CheckOnLeave(QLineEdit* edit, std::function<void()> check);

}  // namespace tesma

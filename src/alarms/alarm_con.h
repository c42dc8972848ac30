#pragma once

// The main window's alarm work: loading every alarm file, the one-second firing check and running an
// alarm (its sound, then its box). The check is a QTimer of the main thread, so it keeps ticking inside
// every modal loop, message boxes and alarm boxes included.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tesma {

struct AppContext;
class Sound;
class TForm1;

class AlarmCon : public QObject {
 public:
  static constexpr int kTickMs = 1000;
  static constexpr const char* kSimpleTitle = "テスマ2簡単アラーム";
  static constexpr const char* kDataTitle = "テスマ2データアラーム";

  // rewriteMarks: the main window's number-column marks (its "A"s) after an alarm stopped being active.
  AlarmCon(AppContext& app, Sound& sound, std::function<void()> rewriteMarks, QObject* parent = nullptr);

  // Empties the list, converts an earlier alarm table, and loads every alarm file, purged.
  void ArarmDataSet();
  // The firing check: starts at most one alarm due this minute.
  void Timer2Timer();
  // Runs the alarm at that position of the list.
  void ArarmGo(std::size_t position);
  // The box of a data alarm: the listed fields of the entry; nothing when the entry is gone.
  void ARarmMsgCon(std::int32_t entryId, const std::string& dataName);
  // Its text: one line per listed field; nothing when the data set has no such entry.
  std::optional<std::string> DataAlarmText(std::int32_t entryId, const std::string& dataName) const;

  QTimer& Timer() { return timer2_; }

 private:
  // Today (yyyymmdd) and this minute (hhmm) by the clock.
  std::int32_t Today() const;
  std::int32_t Now() const;
  void Guard(const std::function<void()>& work);

  AppContext& app_;
  Sound& sound_;
  std::function<void()> rewriteMarks_;
  QTimer timer2_;
};

// Makes the main window's alarm work: it loads through the window's loadAlarms hook, rewrites the
// window's marks, and lives (and ticks) as long as the window.
AlarmCon* AttachAlarms(TForm1& form, Sound& sound);

}  // namespace tesma

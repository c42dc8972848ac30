/*
 * Fires alarms on time. A one-second timer compares the session's alarm list with the clock; a due
 * alarm has its line purged from its file, its sound played and, depending on its kind, a box
 * shown. Loading fills that list from the alarm files, and until then the timer finds nothing to
 * do. The list is shared through the app context and can change while a box is open, so the firing
 * code works on a copy and ends its scan after one alarm.
 */
#include "alarms/alarm_con.h"

#include <system_error>

#include "alarms/alarm_list.h"
#include "alarms/earlier_alarm_table.h"
#include "common/sound.h"
#include "common/tesma_error.h"
#include "context/app_context.h"
#include "main/mainPF.h"
#include "main/view_logic.h"
#include "store/choice_lists.h"
#include "store/definitions.h"
#include "store/engine.h"

namespace tesma {

namespace {

std::string TextOf(const Value& value) {
  if (value.IsNull()) return {};
  if (const auto* i = std::get_if<std::int64_t>(&value.v)) return std::to_string(*i);
  // The fraction is cut off, so 3.7 reads as 3.
  if (const auto* d = std::get_if<double>(&value.v)) return std::to_string(static_cast<std::int64_t>(*d));
  return std::get<std::string>(value.v);
}

std::int64_t IntOf(const Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value.v)) return *i;
  if (const auto* d = std::get_if<double>(&value.v)) return static_cast<std::int64_t>(*d);
  return 0;
}

// What the data-alarm box shows of one field.
std::string FieldValue(const std::string& field, const Rows& rows, const ChoiceLists& choices) {
  auto cell = [&rows](const std::string& name) { return rows.HasField(name) ? rows.Field(name) : Value(); };
  if (field == "idno") return TextOf(cell("idNo"));
  // Has to stand before the search for "time" below, because "timeline" contains that word and
  // would be spoken as a time of day.
  if (field == "timeline") return LongDateText(static_cast<std::int32_t>(IntOf(cell("timeline"))));
  if (field.find("time") != std::string::npos) return SpokenTime(TextOf(cell(field)));
  if (field.rfind("koumoku", 0) == 0 || field == "url") return TextOf(cell(field));
  // Accepts select1 to select3; for select2 the character at index 6 minus '0' gives list number
  // 2.
  if (field.size() == 7 && field.rfind("select", 0) == 0 && field[6] >= '1' && field[6] <= '3') {
    return choices.ChoiceText(field[6] - '0', IntOf(cell(field)));
  }
  // A field of another name still gets its line in the box, with nothing after the colon.
  return {};
}

}  // namespace

AlarmCon::AlarmCon(AppContext& app, Sound& sound, std::function<void()> rewriteMarks, QObject* parent)
    : QObject(parent), app_(app), sound_(sound), rewriteMarks_(std::move(rewriteMarks)) {
  timer2_.setInterval(kTickMs);
  connect(&timer2_, &QTimer::timeout, this, [this] { Guard([this] { Timer2Timer(); }); });
  timer2_.start();
}

std::int32_t AlarmCon::Today() const {
  LocalDateTime t = ToLocal(app_.clock.Now());
  // 19 March 2005 gives 20050000 + 300 + 19 = 20050319, so a later date is a larger number.
  return t.year * 10000 + t.month * 100 + t.day;
}

std::int32_t AlarmCon::Now() const {
  LocalDateTime t = ToLocal(app_.clock.Now());
  return t.hour * 100 + t.minute;
}

void AlarmCon::Guard(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    // An exception must not escape from a timer slot into Qt's event loop, so it ends as a box and
    // the timer goes on.
    app_.dialogs.Message(e.what());
  }
}

void AlarmCon::ArarmDataSet() {
  AlarmList& list = app_.session.alarmList;
  list.clear();
  const std::int32_t today = Today(), now = Now();
  ConvertEarlierAlarmTable(app_.paths, app_.clock, today, now);
  std::vector<std::string> problems;
  list = LoadAlarmFiles(app_.paths, today, now, problems);
  // The list is complete before the first of these boxes opens, since the timer also ticks while
  // they are shown.
  for (const std::string& problem : problems) app_.dialogs.Message(problem);
}

void AlarmCon::Timer2Timer() {
  AlarmList& list = app_.session.alarmList;
  if (list.empty()) return;
  const std::int32_t today = Today(), now = Now();
  for (std::size_t i = 0; i < list.size(); ++i) {
    ArarmType& a = list[i];
    if (!a.active || a.date != today || a.time != now) continue;
    // Cleared first: the boxes below run their own loops, in which this check runs again.
    a.active = false;
    if (rewriteMarks_) rewriteMarks_();
    ArarmGo(i);
    // A reload during the box may have replaced the list, so the reference and index are no longer
    // usable. A second alarm of the same minute is found by the next tick, even while the first
    // box is still open.
    return;
  }
}

void AlarmCon::ArarmGo(std::size_t position) {
  // A copy: the list may change while a box is open.
  const ArarmType alarm = app_.session.alarmList.at(position);
  std::string purgeProblem;
  try {
    PurgeAlarmFile(AlarmFileOf(app_.paths, alarm), Today(), Now());
  } catch (const TesmaError& e) {
    // Kept until the end, so a file that cannot be purged does not hold back the sound and the
    // box.
    purgeProblem = e.what();
  }
  sound_.Play(FindWaveFile(app_.paths.ProgramFolder(), alarm.sound));
  if (alarm.kind == kWaveAndDialog || alarm.kind == kDialogOnly) {
    if (alarm.simple) {
      app_.dialogs.Message("予約時間の" + SpokenTime(std::to_string(alarm.time)) + "になりました", kSimpleTitle);
    } else {
      ARarmMsgCon(alarm.entryId, alarm.dataName);
    }
  }
  if (!purgeProblem.empty()) app_.dialogs.Message(purgeProblem);
}

std::optional<std::string> AlarmCon::DataAlarmText(std::int32_t entryId, const std::string& dataName) const {
  const std::filesystem::path folder = app_.paths.DataFolder(dataName);
  std::error_code ec;
  std::filesystem::create_directories(app_.paths.TempFolder(), ec);
  // A connection of its own: the alarm's data set need not be the one shown.
  Connection db("alarm", app_.paths.TempFolder() / "alarm.db");
  db.PointAt(folder);
  if (!db.TableExists("YoteiTable")) return std::nullopt;
  Rows rows = db.Select("SELECT * FROM YoteiTable WHERE idNo=?", {Value(entryId)});
  if (rows.RowCount() == 0) return std::nullopt;
  ChoiceLists choices;
  if (db.TableExists("SelectTable")) choices.Load(db);
  DefinitionTable definitions;
  LoadDefinitions(folder, app_.paths.ProgramFolder(), definitions);
  std::string text;
  for (const TeigiType& d : definitions) {
    if (d.fieldName == "memo" || !d.listedInAlarms) continue;
    text += d.displayName + " : " + FieldValue(d.fieldName, rows, choices) + "\r\n";
  }
  return text;
}

void AlarmCon::ARarmMsgCon(std::int32_t entryId, const std::string& dataName) {
  if (std::optional<std::string> text = DataAlarmText(entryId, dataName)) app_.dialogs.Message(*text, kDataTitle);
}

AlarmCon* AttachAlarms(TForm1& form, Sound& sound) {
  // The form is the parent and deletes the object, so the returned pointer must not be deleted by
  // the caller.
  auto* alarms = new AlarmCon(
      form.App(), sound, [&form] { form.ARarmHyojiCon(); }, &form);
  form.Hooks().loadAlarms = [alarms] { alarms->ArarmDataSet(); };
  return alarms;
}

}  // namespace tesma

/*
 * Gathers today's entries of each data set into one text and hands it over as a temporary file.
 * RunTodaysSchedule calls FirstMsgDataOut, which points the store's second connection at one data
 * set after another and formats the fields chosen by FirstMsgFieldList. It then reports the
 * errors, writes the file, calls show and removes the file. TodaysScheduleDue is a separate test
 * that RunTodaysSchedule does not make itself, so it is for the caller to ask first.
 */
#include "help/todays_schedule.h"

#include "common/dialogs.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"
#include "main/view_logic.h"
#include "store/data_module.h"
#include "store/engine.h"
#include "store/error_log.h"

namespace tesma {

std::vector<ScheduleField> FirstMsgFieldList(const DefinitionTable& definitions) {
  std::vector<ScheduleField> fields;
  for (const auto& d : definitions) {
    if (d.fieldName != "memo" && d.listedInAlarms) fields.push_back({d.fieldName, d.displayName});
  }
  return fields;
}

ChoiceLists FirstMsgSelectRead(Connection& connection) {
  ChoiceLists lists;
  lists.Load(connection);
  return lists;
}

namespace {

// The value of one listed field of the current row.
std::string FieldValue(const Rows& rows, const std::string& field, const ChoiceLists& choices) {
  auto text = [&](std::string_view column) {
    return rows.HasField(column) ? VariantText(rows.Field(column), "") : std::string();
  };
  if (field == "idno") return text("idNo");
  // Must come before the test for "time" below, which "timeline" would also match; its day number
  // would then be treated as a time of day.
  if (field == "timeline") return LongDateText(static_cast<std::int32_t>(VariantInt(rows.Field("timeline"), 0)));
  if (field.find("time") != std::string::npos) return SpokenTime(text(field));
  for (int n = 1; n <= 10; ++n) {
    if (field == "koumoku" + std::to_string(n)) return text(field);
  }
  for (int n = 1; n <= 3; ++n) {
    if (field != "select" + std::to_string(n)) continue;
    if (!rows.HasField(field)) return {};
    // The column stores a zero-based position in choice list n, not the text: 2 gives the third
    // choice. A null becomes -1 and, like a position past the end of the list, yields an empty
    // value.
    std::int64_t position = VariantInt(rows.Field(field), -1);
    const auto& list = choices.List(n);
    if (position < 0 || position >= static_cast<std::int64_t>(list.size())) return {};
    return list[static_cast<std::size_t>(position)].text;
  }
  if (field == "url") return text("URL");
  return {};
}

}  // namespace

TodaysSchedule FirstMsgDataOut(DataModule& store, std::int32_t today) {
  TodaysSchedule result;
  const Paths& paths = store.GetPaths();
  result.text = "本日 " + LongDateText(today) + "の予定\r\n\r\n";
  Connection& db = store.M2db();
  for (const std::string& name : store.DataSetList()) {
    // Built apart from result.text and added after the whole data set has been read, so an error
    // halfway through leaves no partial listing.
    std::string part;
    try {
      db.PointAt(paths.DataFolder(name));
      ChoiceLists choices = FirstMsgSelectRead(db);
      Rows rows = db.Select("SELECT * FROM YoteiTable WHERE timeline=? AND DelChk=0 ORDER BY idNo",
                            {Value(std::int64_t{today})});
      // Leaves before found is set, so data sets with nothing for today add no heading and, if all
      // are like this, no window opens.
      if (rows.Eof()) continue;
      DefinitionTable definitions;
      LoadDefinitions(paths.DataFolder(name), paths.ProgramFolder(), definitions);
      std::vector<ScheduleField> fields = FirstMsgFieldList(definitions);
      part = "データ" + name + "の予定";
      for (int k = 1; !rows.Eof(); rows.Next(), ++k) {
        part += "\r\n予定" + std::to_string(k) + "\r\n";
        for (const auto& f : fields) part += f.caption + " : " + FieldValue(rows, f.field, choices) + "\r\n";
      }
    } catch (const TesmaError& e) {
      result.errors.push_back("データ " + name + " がエラーです。\r\n" + e.what());
      try {
        store.AppendErrorLog(kErrorLabel, e.what());
      } catch (const TesmaError&) {
        // The log is kept for later inspection; failing to write it must not stop the others.
      }
      continue;
    }
    result.found = true;
    result.text += part;
  }
  db.Disconnect();
  return result;
}

bool TodaysScheduleDue(bool optionOn, const std::string& storedLastDay, std::int32_t today) {
  if (!optionOn) return false;
  std::int32_t last = 0;
  try {
    // An empty or unreadable value counts as day 0, which makes the gathering due for any positive
    // today. A stored 100 is due on 101 but not on 100, nor on an earlier day if the clock was set
    // back.
    last = storedLastDay.empty() ? 0 : ToInt(storedLastDay);
  } catch (const TesmaError&) {
    last = 0;
  }
  return last < today;
}

void RunTodaysSchedule(DataModule& store, Dialogs& dialogs, std::int32_t today,
                       const std::function<void(const std::filesystem::path& file)>& show) {
  TodaysSchedule schedule = FirstMsgDataOut(store, today);
  // Errors are shown before the test for found, so they are reported even when there is no
  // schedule to display.
  for (const auto& e : schedule.errors) dialogs.Message(e);
  if (!schedule.found) return;
  const Paths& paths = store.GetPaths();
  std::error_code ec;
  std::filesystem::create_directories(paths.TempFolder(), ec);
  std::filesystem::path file = paths.TempFolder() / kTodaysScheduleFile;
  // Set up before the write so that the file is removed on every way out, including an exception
  // from the write or from show. The error_code form keeps the destructor from throwing. As
  // removal follows directly, show must have finished with the file when it returns.
  struct RemoveAtEnd {
    std::filesystem::path file;
    ~RemoveAtEnd() {
      std::error_code removeError;
      std::filesystem::remove(file, removeError);
    }
  } removeAtEnd{file};
  WriteTextLines(file, SplitLines(schedule.text));
  if (std::filesystem::exists(file, ec)) show(file);
}

}  // namespace tesma

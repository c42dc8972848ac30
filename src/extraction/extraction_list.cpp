/*
 * Reads the entries that an extraction has marked in YoteiTable (TyusyutuChk=1) and turns them
 * into the texts of the result list. ExtractedDates gives the dates to page through and
 * ExtractedRows the entries of one date or all; EntriesOfRows makes records of them, for EntryById
 * as well. ListCellText and ListCellReading then take those records field by field, by the names
 * that ExtractionColumnsOf puts into the columns. Nothing is kept between calls: the database
 * holds the marks and the trash flag.
 */
#include "extraction/extraction_list.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/dates.h"
#include "common/text.h"

namespace tesma {
namespace {

// The cast matters for bytes above 127, for which std::tolower is undefined when char is signed.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string DateWithWeekday(std::int32_t date, std::string_view between) {
  return DateText(date, "年月日") + std::string(between) + WeekdayText(date) + "曜";
}

std::vector<ItiranType> EntriesOfRows(const Rows& rows) {
  std::vector<ItiranType> entries;
  entries.reserve(static_cast<std::size_t>(rows.RowCount()));
  auto text = [&](int r, int c) { return c < 0 ? std::string() : VariantText(rows.At(r, c), ""); };
  auto number = [&](int r, int c) { return c < 0 ? 0 : static_cast<std::int32_t>(VariantInt(rows.At(r, c), 0)); };
  // Positions are looked up once, before the row loop. A negative one means the result lacks the
  // column, and the helpers above then give an empty text or 0.
  const int id = rows.ColumnIndex("idNo"), date = rows.ColumnIndex("timeline"), t1 = rows.ColumnIndex("time1"),
            t2 = rows.ColumnIndex("time2"), url = rows.ColumnIndex("URL"), memo = rows.ColumnIndex("Memo");
  int items[10], choices[3];
  for (int n = 0; n < 10; ++n) items[n] = rows.ColumnIndex("koumoku" + std::to_string(n + 1));
  for (int n = 0; n < 3; ++n) choices[n] = rows.ColumnIndex("select" + std::to_string(n + 1));
  for (int r = 0; r < rows.RowCount(); ++r) {
    ItiranType& e = entries.emplace_back();
    e.idNo = number(r, id);
    e.timeline = number(r, date);
    // A null time must stay empty: number() would make it 0, and the entry would seem to start at
    // midnight. A stored 0 does give "0".
    e.time1 = t1 >= 0 && !rows.IsNullAt(r, t1) ? std::to_string(number(r, t1)) : "";
    e.time2 = t2 >= 0 && !rows.IsNullAt(r, t2) ? std::to_string(number(r, t2)) : "";
    for (int n = 0; n < 10; ++n) e.koumoku[static_cast<std::size_t>(n)] = text(r, items[n]);
    for (int n = 0; n < 3; ++n) e.select[static_cast<std::size_t>(n)] = number(r, choices[n]);
    e.URL = text(r, url);
    e.Memo = text(r, memo);
  }
  return entries;
}

}  // namespace

std::vector<ItiranType> ExtractedEntries(Connection& db, std::optional<std::int32_t> date) {
  return EntriesOfRows(ExtractedRows(db, date));
}

std::optional<ItiranType> EntryById(Connection& db, std::int64_t idNo) {
  // Neither the mark nor the trash flag is asked for, so an entry in the trash is found too.
  std::vector<ItiranType> entries = EntriesOfRows(db.Select("SELECT * FROM YoteiTable WHERE idNo=?", {idNo}));
  if (entries.empty()) return std::nullopt;
  return entries.front();
}

std::vector<std::int32_t> ExtractedDates(Connection& db) {
  // ExtractionDatePart takes the first and last element as the ends of the range, so the ascending
  // order is needed beyond display.
  Rows rows = db.Select("SELECT timeline FROM YoteiTable WHERE TyusyutuChk=1 GROUP BY timeline ORDER BY timeline");
  std::vector<std::int32_t> dates;
  dates.reserve(static_cast<std::size_t>(rows.RowCount()));
  for (int r = 0; r < rows.RowCount(); ++r) dates.push_back(static_cast<std::int32_t>(VariantInt(rows.At(r, 0), 0)));
  return dates;
}

Rows ExtractedRows(Connection& db, std::optional<std::int32_t> date) {
  // DelChk can be null, which counts as not in the trash; a bare DelChk=0 would drop those
  // entries.
  const std::string marked = "SELECT * FROM YoteiTable WHERE TyusyutuChk=1 AND IFNULL(DelChk,0)=0";
  const std::string order = " ORDER BY timeline,time1,idNo";
  if (date) return db.Select(marked + " AND timeline=?" + order, {*date});
  return db.Select(marked + order);
}

int MoveToTrash(Connection& db, const std::vector<std::int64_t>& ids) {
  Transaction transaction(db);
  int moved = 0;
  // An id without an entry adds nothing to the count, so the result can be smaller than the number
  // of ids.
  for (std::int64_t id : ids) moved += db.Execute("UPDATE YoteiTable SET DelChk=1 WHERE idNo=?", {Value(id)});
  transaction.Commit();
  return moved;
}

std::string ExtractionDatePart(const std::vector<std::int32_t>& dates, bool listForm, std::size_t position) {
  std::string part = "抽出結果 ";
  if (dates.empty()) return part;
  // A position past the end shows the last date. The list is not empty here, so size() - 1 cannot
  // wrap.
  if (!listForm) return part + DateWithWeekday(dates[std::min(position, dates.size() - 1)], "");
  if (dates.size() == 1) return part + DateWithWeekday(dates.front(), "");
  return part + DateWithWeekday(dates.front(), " ") + " ～ " + DateWithWeekday(dates.back(), "");
}

std::string ExtractionCaption(const std::vector<std::int32_t>& dates, bool listForm, std::size_t position,
                              int shownCount) {
  return ExtractionDatePart(dates, listForm, position) + " " + std::to_string(shownCount) + "件";
}

std::vector<ListColumn> ExtractionColumnsOf(const DefinitionTable& definitions) {
  // "no" is no field of an entry: ListCellText returns an empty text for it.
  std::vector<ListColumn> columns{{"no", "No"}};
  for (const TeigiType& d : definitions)
    if (d.extraction && Lower(d.fieldName) != "memo") columns.push_back({Lower(d.fieldName), d.displayName});
  return columns;
}

std::string ColumnKeysOf(const std::vector<ListColumn>& columns) {
  std::string keys;
  // Gives for example "no,timeline,time1". The fields were lowered before, so only another set or
  // order of fields makes another key, not a change of case in the definitions.
  for (const ListColumn& c : columns) keys += (keys.empty() ? "" : ",") + c.field;
  return keys;
}

std::string ListCellText(std::string_view field, const ItiranType& entry, const ChoiceLists& choices) {
  const std::string name = Lower(field);
  if (name == "idno") return std::to_string(entry.idNo);
  if (name == "timeline")
    return entry.timeline ? DateText(entry.timeline, "/") + "(" + WeekdayText(entry.timeline) + ")" : "";
  if (name == "time1") return entry.time1;
  if (name == "time2") return entry.time2;
  if (name == "url") return entry.URL;
  if (name.starts_with("koumoku")) {
    // The number after "koumoku" picks the array element: "koumoku10" gives 10 and so index 9.
    // Without digits atoi gives 0, which the range test below turns into an empty cell.
    const int n = std::atoi(name.c_str() + 7);
    return n >= 1 && n <= 10 ? entry.koumoku[static_cast<std::size_t>(n - 1)] : "";
  }
  if (name.starts_with("select")) {
    const int n = std::atoi(name.c_str() + 6);
    // The entry stores the id of the chosen item, not its place in the list, so the list has to be
    // asked for the text.
    return n >= 1 && n <= 3 ? choices.ChoiceText(n, entry.select[static_cast<std::size_t>(n - 1)]) : "";
  }
  return {};
}

std::string ListCellReading(std::string_view header, std::string_view field, std::string_view cellText,
                            const ItiranType& entry) {
  const std::string name = Lower(field);
  std::string reading(cellText);
  // An entry without a date (0) keeps the cell text, as there is no date to put into words.
  if (name == "timeline" && entry.timeline) reading = DateText(entry.timeline, "年月日");
  if (name == "time1" || name == "time2") reading = TimeText(cellText);
  return std::string(header) + " " + reading;
}

}  // namespace tesma

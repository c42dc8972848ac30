#include "extraction/extraction_list.h"

#include <algorithm>

#include "common/dates.h"
#include "common/text.h"

namespace tesma {
namespace {

std::string DateWithWeekday(std::int32_t date, std::string_view between) {
  return DateText(date, "年月日") + std::string(between) + WeekdayText(date) + "曜";
}

}  // namespace

std::vector<std::int32_t> ExtractedDates(Connection& db) {
  Rows rows = db.Select("SELECT timeline FROM YoteiTable WHERE TyusyutuChk=1 GROUP BY timeline ORDER BY timeline");
  std::vector<std::int32_t> dates;
  dates.reserve(static_cast<std::size_t>(rows.RowCount()));
  for (int r = 0; r < rows.RowCount(); ++r) dates.push_back(static_cast<std::int32_t>(VariantInt(rows.At(r, 0), 0)));
  return dates;
}

Rows ExtractedRows(Connection& db, std::optional<std::int32_t> date) {
  const std::string marked = "SELECT * FROM YoteiTable WHERE TyusyutuChk=1 AND IFNULL(DelChk,0)=0";
  const std::string order = " ORDER BY timeline,time1,idNo";
  if (date) return db.Select(marked + " AND timeline=?" + order, {*date});
  return db.Select(marked + order);
}

int MoveToTrash(Connection& db, const std::vector<std::int64_t>& ids) {
  Transaction transaction(db);
  int moved = 0;
  for (std::int64_t id : ids) moved += db.Execute("UPDATE YoteiTable SET DelChk=1 WHERE idNo=?", {Value(id)});
  transaction.Commit();
  return moved;
}

std::string ExtractionDatePart(const std::vector<std::int32_t>& dates, bool listForm, std::size_t position) {
  std::string part = "抽出結果 ";
  if (dates.empty()) return part;
  if (!listForm) return part + DateWithWeekday(dates[std::min(position, dates.size() - 1)], "");
  if (dates.size() == 1) return part + DateWithWeekday(dates.front(), "");
  return part + DateWithWeekday(dates.front(), " ") + " ～ " + DateWithWeekday(dates.back(), "");
}

std::string ExtractionCaption(const std::vector<std::int32_t>& dates, bool listForm, std::size_t position,
                              int shownCount) {
  return ExtractionDatePart(dates, listForm, position) + " " + std::to_string(shownCount) + "件";
}

}  // namespace tesma

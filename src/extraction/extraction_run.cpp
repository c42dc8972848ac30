/*
 * Marks the entries of YoteiTable that meet the conditions the user typed; the marks in
 * TyusyutuChk are the result. Check refuses input that cannot be read, and Sql turns number, date,
 * time and choice conditions into a WHERE clause. Text conditions need FuzzyMatcher, so Run
 * fetches candidate rows and tests them here, against the field and, when asked for, its reading.
 * Sql relies on Check having passed, which Run sees to. Clearing the old marks and setting the new
 * ones share one transaction.
 */
#include "extraction/extraction_run.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "common/dates.h"
#include "common/kana.h"
#include "common/mecab_reading.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "extraction/fuzzy_matcher.h"
#include "store/choice_lists.h"
#include "store/data_module.h"
#include "store/engine.h"
#include "store/reading_table.h"

namespace tesma {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Ties a definition's field to its database column and its kind of condition. A field that is not
// in the table below can carry no condition.
struct ConditionField {
  const char* name;  // as the definitions write it
  const char* column;
  ConditionKind kind;
};

// The names must be in lower case, because FieldOf lowers only its argument. The columns go into
// the SQL text as they stand, so only these fixed names get there, never a definition's own
// spelling.
constexpr ConditionField kConditionFields[] = {
    {"idno", "idNo", ConditionKind::Number},         {"timeline", "timeline", ConditionKind::Date},
    {"time1", "time1", ConditionKind::Time},         {"time2", "time2", ConditionKind::Time},
    {"select1", "select1", ConditionKind::Choice},   {"select2", "select2", ConditionKind::Choice},
    {"select3", "select3", ConditionKind::Choice},   {"koumoku1", "koumoku1", ConditionKind::Text},
    {"koumoku2", "koumoku2", ConditionKind::Text},   {"koumoku3", "koumoku3", ConditionKind::Text},
    {"koumoku4", "koumoku4", ConditionKind::Text},   {"koumoku5", "koumoku5", ConditionKind::Text},
    {"koumoku6", "koumoku6", ConditionKind::Text},   {"koumoku7", "koumoku7", ConditionKind::Text},
    {"koumoku8", "koumoku8", ConditionKind::Text},   {"koumoku9", "koumoku9", ConditionKind::Text},
    {"koumoku10", "koumoku10", ConditionKind::Text}, {"url", "URL", ConditionKind::Text},
    {"memo", "Memo", ConditionKind::Text},
};

// The result points into the constant table and so stays valid; it is nullptr for an unknown
// field.
const ConditionField* FieldOf(std::string_view fieldName) {
  const std::string lower = Lower(fieldName);
  for (const auto& field : kConditionFields)
    if (lower == field.name) return &field;
  return nullptr;
}

// The number the digits of a time edit form; -1 when it holds none.
std::int64_t DigitsNumber(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits.push_back(c);
  if (digits.empty()) return -1;
  // "9:30" gives 930. Cutting to nine digits keeps the number below 1000000000 however much was
  // typed.
  return NumberOf(digits.substr(0, 9));
}

bool BadTime(std::string_view text) {
  if (text.empty()) return false;
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits.push_back(c);
  // An empty edit is no error but no condition. Otherwise the digits alone are judged, the same
  // ones DigitsNumber reads later, so "9:30" is tested as "930".
  return digits.empty() || TimeInputOf(digits) == kBadTime;
}

ExtractionResult InputError(int row, bool secondEdit, std::string message) {
  ExtractionResult result;
  result.outcome = ExtractionResult::Outcome::InputError;
  result.row = row;
  result.secondEdit = secondEdit;
  result.message = std::move(message);
  return result;
}

// A field's value as text: null and empty are the same; a number stored in a text column reads as its
// digits.
std::string_view CellText(const Rows& rows, int row, int column, std::string& scratch) {
  if (rows.IsNullAt(row, column)) return {};
  std::string_view text = rows.TextAt(row, column);
  if (!text.empty()) return text;
  // The returned view then points into scratch and holds only until the next call with the same
  // scratch.
  scratch = VariantText(rows.At(row, column), "");
  return scratch;
}

// Sets the mark of the entries with these ids, many to a statement; returns how many it set.
int MarkIds(Connection& db, const std::vector<std::int64_t>& ids) {
  int changed = 0;
  // SQLite limits the parameters of one statement, so the ids go in portions: 1200 ids make
  // statements of 500, 500 and 200.
  constexpr std::size_t kBatch = 500;
  for (std::size_t from = 0; from < ids.size(); from += kBatch) {
    const std::size_t n = std::min(kBatch, ids.size() - from);
    // The first mark is already written, so the loop adds n - 1 more. n is at least 1 here; an
    // empty id list runs no statement.
    std::string sql = "UPDATE YoteiTable SET TyusyutuChk=1 WHERE \"idNo\" IN (?";
    for (std::size_t i = 1; i < n; ++i) sql += ",?";
    sql += ")";
    Params params;
    params.reserve(n);
    for (std::size_t i = from; i < from + n; ++i) params.emplace_back(ids[i]);
    changed += db.Execute(sql, params);
  }
  return changed;
}

// One typed text condition, ready to be tested on every fetched row. Its column numbers must
// follow the order in which Run appends columns to the SELECT.
struct TextCondition {
  int column;  // in the text pass's result
  FuzzyMatcher matcher;
  // The condition in readings, and the column of the field's reading in the result (-1: none).
  std::optional<FuzzyMatcher> readingMatcher;
  int readingColumn = -1;
  bool memo = false;  // its reading is taken from the memo's start only
};

}  // namespace

ConditionKind ConditionKindOf(std::string_view fieldName) {
  const ConditionField* field = FieldOf(fieldName);
  return field ? field->kind : ConditionKind::None;
}

std::string ConditionColumnOf(std::string_view fieldName) {
  const ConditionField* field = FieldOf(fieldName);
  return field ? field->column : "";
}

int ChoiceListOf(std::string_view fieldName) {
  const ConditionField* field = FieldOf(fieldName);
  if (!field || field->kind != ConditionKind::Choice) return 0;
  // The list number is the digit after "select": "select2" gives 2. This holds for one-digit
  // numbers only.
  return field->name[6] - '0';
}

std::int64_t ChoiceIdAt(const ChoiceLists& choices, int listNumber, int choicePosition) {
  const auto& list = choices.List(listNumber);
  // Position 0 means no choice, and the list's item 0 is not offered, so position k is simply item
  // k. In a list of four items 1 to 3 are valid.
  if (choicePosition < 1 || static_cast<std::size_t>(choicePosition) >= list.size()) return -1;
  return list[static_cast<std::size_t>(choicePosition)].id;
}

ExtractionRun::ExtractionRun(std::vector<ConditionRow> rows, ExtractionMethod method, int currentYear,
                             ReadingSearch reading)
    : rows_(std::move(rows)), method_(method), currentYear_(currentYear), reading_(reading) {}

// Reports the first bad edit, going by row and then from the first edit to the second, so that the
// window can lead the user there. Nothing is changed, and the database is not needed.
ExtractionResult ExtractionRun::Check() const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const ConditionRow& row = rows_[i];
    const int index = static_cast<int>(i);
    switch (ConditionKindOf(row.fieldName)) {
      case ConditionKind::Date:
        // Both ends are read: an unreadable "to" date would otherwise find nothing without a word.
        if (!row.first.empty() && DateInputOf(row.first, currentYear_) <= 0)
          return InputError(index, false, kBadDateMessage);
        if (!row.second.empty() && DateInputOf(row.second, currentYear_) <= 0)
          return InputError(index, true, kBadDateMessage);
        break;
      case ConditionKind::Time:
        if (BadTime(row.first)) return InputError(index, false, kBadTimeMessage);
        if (BadTime(row.second)) return InputError(index, true, kBadTimeMessage);
        break;
      case ConditionKind::Number:
        if (!row.first.empty()) {
          try {
            // Called only for the exception it throws on unreadable text; Sql converts the number
            // again.
            NumberOf(row.first);
          } catch (const TesmaError& e) {
            return InputError(index, false, e.what());
          }
        }
        break;
      case ConditionKind::Text:
        if (!row.first.empty()) {
          // Built only to see whether the pattern is valid; Run builds its own matcher.
          FuzzyMatcher matcher(row.first);
          if (!matcher.Ok()) return InputError(index, false, matcher.Error());
        }
        break;
      case ConditionKind::Choice:
      case ConditionKind::None:
        break;
    }
  }
  // The default result has the outcome Marked, which Run takes as leave to go on.
  return {};
}

// Builds the clause and its values side by side: each question mark added must get its value in
// the same order. Text conditions are left out, so an empty clause does not mean that there are no
// conditions.
SqlCondition ExtractionRun::Sql(const ChoiceLists& choices) const {
  SqlCondition sql;
  const char* connector = method_ == ExtractionMethod::AnyMatch ? " OR " : " AND ";
  auto add = [&](const std::string& part) {
    if (!sql.where.empty()) sql.where += connector;
    sql.where += part;
  };
  for (const ConditionRow& row : rows_) {
    const ConditionField* field = FieldOf(row.fieldName);
    if (!field) continue;
    const std::string column = std::string("\"") + field->column + "\"";
    switch (field->kind) {
      case ConditionKind::Number:
        if (row.first.empty()) break;
        add(column + "=?");
        sql.values.push_back(NumberOf(row.first));
        break;
      case ConditionKind::Date:
      case ConditionKind::Time: {
        // The stored values are whole numbers (yyyymmdd, hhmm), so one below and one above take in the
        // ends typed.
        const bool date = field->kind == ConditionKind::Date;
        const bool low = !row.first.empty(), high = !row.second.empty();
        if (!low && !high) break;
        if (low && high) {
          add("(" + column + ">? AND " + column + "<?)");
        } else {
          add(column + (low ? ">?" : "<?"));
        }
        // The low value goes first, as its mark does. For 900 to 1730 the clause is >899 and
        // <1731, which takes in both ends; with one edit filled, only that side is limited.
        if (low) sql.values.push_back((date ? DateInputOf(row.first, currentYear_) : DigitsNumber(row.first)) - 1);
        if (high) sql.values.push_back((date ? DateInputOf(row.second, currentYear_) : DigitsNumber(row.second)) + 1);
        break;
      }
      case ConditionKind::Choice: {
        if (row.choicePosition <= 0) break;
        const std::int64_t id = ChoiceIdAt(choices, ChoiceListOf(field->name), row.choicePosition);
        // Leaving the condition out instead would change which entries are marked without telling
        // the user.
        if (id < 0) throw TesmaError("選択肢 " + std::to_string(row.choicePosition) + " がありません");
        add(column + "=?");
        sql.values.push_back(id);
        break;
      }
      case ConditionKind::Text:
      case ConditionKind::None:
        break;
    }
  }
  return sql;
}

ExtractionResult ExtractionRun::Run(DataModule& store) const {
  // Comes before Sql, since a date that cannot be read would otherwise become a meaningless limit.
  ExtractionResult checked = Check();
  if (checked.outcome != ExtractionResult::Outcome::Marked) return checked;
  const SqlCondition sql = Sql(store.Choices());
  Params params(sql.values.begin(), sql.values.end());

  Connection& db = store.M1db();
  // The connection may still point at another folder; the marks must go to the entries of the
  // store's present one.
  if (db.Folder() != store.DataFolder()) db.PointAt(store.DataFolder());

  std::vector<TextCondition> texts;
  std::string textColumns;
  // Column 0 is idNo. If the first of two text conditions also looks at readings, it gets columns
  // 1 and 2 and the second gets 3.
  int columns = 1;
  const bool readingTable = reading_.on && db.TableExists(kYomiTable);
  for (const ConditionRow& row : rows_) {
    const ConditionField* field = FieldOf(row.fieldName);
    if (!field || field->kind != ConditionKind::Text || row.first.empty()) continue;
    textColumns += std::string(",\"") + field->column + "\"";
    TextCondition text{columns++, FuzzyMatcher(row.first), std::nullopt, -1, false};
    const std::string readingColumn = ReadingColumnOf(field->column);
    text.memo = readingColumn == "YomiMemo";
    const std::optional<std::string> readingCondition =
        reading_.on && !readingColumn.empty() ? ReadingConditionOf(row.first) : std::nullopt;
    // A reading can come from the stored table or be made on the spot. With neither, the condition
    // is tested on the field's text alone.
    if (readingCondition && (readingTable || reading_.source)) {
      FuzzyMatcher matcher(*readingCondition);
      // A reading that makes no valid pattern is dropped without an error, as the condition still
      // works on the text.
      if (matcher.Ok()) {
        text.readingMatcher.emplace(std::move(matcher));
        text.readingColumn = columns++;
        // Without the reading table a NULL column holds the place, so the column numbers stay
        // right and finds() asks the source for the reading.
        textColumns += readingTable ? "," + readingColumn : std::string(",NULL");
      }
    }
    texts.push_back(std::move(text));
  }
  const bool any = method_ == ExtractionMethod::AnyMatch;
  // YomiTable names no column of YoteiTable, so the conditions' columns stay unambiguous.
  const std::string from =
      readingTable ? " FROM YoteiTable LEFT JOIN YomiTable ON YomiId=YoteiTable.idNo" : " FROM YoteiTable";
  // Whether a text condition finds row r: in the field's text, or in its reading when it is looked for
  // there (taken now when the reading table has none for this entry).
  std::string readingScratch;
  auto finds = [&](TextCondition& text, const Rows& rows, int r, std::string& scratch) {
    const std::string_view value = CellText(rows, r, text.column, scratch);
    if (value.empty()) return false;
    if (text.matcher.Matches(value)) return true;
    if (!text.readingMatcher) return false;
    std::string_view readingValue =
        rows.IsNullAt(r, text.readingColumn) ? std::string_view() : rows.TextAt(r, text.readingColumn);
    // Only null leads to a new reading; an empty one that is stored counts as taken and matches
    // nothing.
    if (rows.IsNullAt(r, text.readingColumn) && reading_.source) {
      // Needs a buffer of its own, because value may still point into scratch. A memo is cut
      // first, so that only its start is read.
      readingScratch =
          reading_.source->ReadingOf(text.memo ? Cp932CutToBytes(value, kMemoReadingBytes) : std::string(value));
      readingValue = readingScratch;
    }
    return !readingValue.empty() && text.readingMatcher->Matches(readingValue);
  };
  ExtractionResult result;
  try {
    // Covers the clearing too: an error before Commit leaves the marks of the last extraction in
    // place.
    Transaction transaction(db);
    // IS NOT 0 also catches null, which <>0 would miss, and spares the rows that are already 0.
    db.Execute("UPDATE YoteiTable SET TyusyutuChk=0 WHERE TyusyutuChk IS NOT 0");
    // Every mark is cleared now, so the rows each later statement changes are the new marks.
    int marked = 0;
    const std::string live = "IFNULL(DelChk,0)=0";
    // The brackets are needed because AND binds tighter than OR: in a=? OR b=? AND live, the trash
    // test would apply to b alone.
    const std::string sqlMarked = sql.where.empty() ? live : "(" + sql.where + ") AND " + live;
    if (texts.empty()) {
      // With no condition at all, "全て一致" marks every live entry, while "どれか一致" marks none, as
      // nothing can match.
      if (!sql.where.empty() || !any)
        marked += db.Execute("UPDATE YoteiTable SET TyusyutuChk=1 WHERE " + sqlMarked, params);
    } else {
      // "全て一致": the entries the SQL part marks keep the mark when every text condition finds its
      // field; "どれか一致": the live entries the SQL part leaves unmarked get it when some text
      // condition finds its field. An empty field matches nothing. Only the final marks are written:
      // nothing outside the transaction sees the steps between.
      if (any && !sql.where.empty())
        marked += db.Execute("UPDATE YoteiTable SET TyusyutuChk=1 WHERE " + sqlMarked, params);
      // For "どれか一致" the rows marked just above are left out, so they are neither tested nor
      // counted twice. That statement has no question marks and takes no params; the other one
      // repeats the SQL conditions and needs them.
      const Rows rows =
          any ? db.Select("SELECT \"idNo\"" + textColumns + from + " WHERE " + live +
                          " AND TyusyutuChk IS NOT 1 ORDER BY \"idNo\"")
              : db.Select("SELECT \"idNo\"" + textColumns + from + " WHERE " + sqlMarked + " ORDER BY \"idNo\"",
                          params);
      std::vector<std::int64_t> found;
      std::string scratch;
      for (int r = 0; r < rows.RowCount(); ++r) {
        bool mark = !any;
        for (TextCondition& text : texts) {
          // One test serves both methods. For "どれか一致" the first condition that finds its field
          // sets the mark; for "全て一致" the first that does not removes it. Either way the remaining
          // conditions, and any readings they need, are skipped.
          if (finds(text, rows, r, scratch) == any) {
            mark = any;
            break;
          }
        }
        if (mark) found.push_back(std::get<std::int64_t>(rows.At(r, 0).v));
      }
      marked += MarkIds(db, found);
    }
    result.markedCount = marked;
    transaction.Commit();
  } catch (const TesmaError& e) {
    store.ReportDatabaseError(e.what());
    // Commit can fail after the count was set, so the result is emptied before the error goes in.
    result = {};
    result.outcome = ExtractionResult::Outcome::DatabaseError;
    result.message = e.what();
  }
  return result;
}

}  // namespace tesma

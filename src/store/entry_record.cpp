/*
 * Converts between rows of YoteiTable and ItiranType records, in both directions. For reading, the
 * column positions are looked up once per result, and one template then builds each entry through
 * a small cell adapter, so a stored result and a statement being stepped follow the same
 * conversion rules. For writing, PostEntry fills a cursor row, posts it, and then derives the
 * readings from what the row holds after the post, so the post has to come first.
 */
#include "store/entry_record.h"

#include <algorithm>
#include <optional>

#include "common/text.h"
#include "store/engine.h"
#include "store/reading_table.h"

namespace tesma {

namespace {

// A real loses its fraction toward zero, so 930.0 and 930.7 both give "930".
std::string TextOf(const Value& value) {
  if (value.IsNull()) return {};
  if (const auto* i = std::get_if<std::int64_t>(&value.v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value.v)) return std::to_string(static_cast<std::int64_t>(*d));
  return std::get<std::string>(value.v);
}

std::int32_t IntOf(const Value& value) { return static_cast<std::int32_t>(VariantInt(value, 0)); }

Value TimeValue(const std::string& time) { return time.empty() ? Value() : Value(NumberOf(time)); }

}  // namespace

namespace {

// Where each field of an entry stands in a result; -1 for a column the result lacks.
struct EntryColumns {
  int idNo, timeline, time1, time2, url, memo;
  int koumoku[10], select[3];

  template <class Result>
  explicit EntryColumns(const Result& result)
      : idNo(result.ColumnIndex("idNo")),
        timeline(result.ColumnIndex("timeline")),
        time1(result.ColumnIndex("time1")),
        time2(result.ColumnIndex("time2")),
        url(result.ColumnIndex("URL")),
        memo(result.ColumnIndex("Memo")) {
    // The arrays count from 0 and the column names from 1: koumoku[0] is the position of
    // "koumoku1".
    for (int i = 0; i < 10; ++i) koumoku[i] = result.ColumnIndex("koumoku" + std::to_string(i + 1));
    for (int i = 0; i < 3; ++i) select[i] = result.ColumnIndex("select" + std::to_string(i + 1));
  }
};

// cell(c) gives the cell's accessor: IsNull(), Text() (a text without a copy, else empty), Value().
template <class CellOf>
ItiranType EntryFrom(const EntryColumns& at, const CellOf& cell) {
  // Texts are taken from the result without an intermediate value; a number stored in a text column
  // still reads as its digits.
  auto text = [&cell](int c) -> std::string {
    if (c < 0 || cell.IsNull(c)) return {};
    // An empty view means either an empty text or a cell that is not text; TextOf then tells the
    // two apart.
    std::string_view t = cell.Text(c);
    return t.empty() ? TextOf(cell.At(c)) : std::string(t);
  };
  auto number = [&cell](int c) { return c < 0 ? 0 : IntOf(cell.At(c)); };
  auto digits = [&cell](int c) { return c < 0 ? std::string() : TextOf(cell.At(c)); };
  ItiranType e;
  e.idNo = number(at.idNo);
  e.timeline = number(at.timeline);
  e.time1 = digits(at.time1);
  e.time2 = digits(at.time2);
  for (int i = 0; i < 10; ++i) e.koumoku[static_cast<std::size_t>(i)] = text(at.koumoku[i]);
  for (int i = 0; i < 3; ++i) e.select[static_cast<std::size_t>(i)] = number(at.select[i]);
  e.URL = text(at.url);
  e.Memo = text(at.memo);
  return e;
}

struct RowsCells {
  const Rows& rows;
  int r;
  bool IsNull(int c) const { return rows.IsNullAt(r, c); }
  std::string_view Text(int c) const { return rows.TextAt(r, c); }
  Value At(int c) const { return rows.At(r, c); }
};

struct StatementCells {
  const StatementRow& row;
  bool IsNull(int c) const { return row.IsNullAt(c); }
  std::string_view Text(int c) const { return row.TextAt(c); }
  Value At(int c) const { return row.At(c); }
};

}  // namespace

std::vector<ItiranType> EntriesOf(const Rows& rows) {
  std::vector<ItiranType> entries;
  entries.reserve(static_cast<std::size_t>(rows.RowCount()));
  const EntryColumns at(rows);
  for (int r = 0; r < rows.RowCount(); ++r) entries.push_back(EntryFrom(at, RowsCells{rows, r}));
  return entries;
}

void ForEachEntry(Connection& db, std::string_view sql, const Params& params,
                  const std::function<void(ItiranType&&)>& each) {
  // Positions can only be looked up on a row, so they are filled at the first one and reused; a
  // result without rows never calls each.
  std::optional<EntryColumns> at;
  db.ForEachRow(sql, params, [&](const StatementRow& row) {
    if (!at) at.emplace(row);
    // The entry owns copies of its texts, so each may keep it after the statement has stepped on.
    each(EntryFrom(*at, StatementCells{row}));
  });
}

void PostEntry(TableCursor& table, const ItiranType& entry, MemoField memo) {
  ReadingSource* source = table.GetConnection().GetReadingSource();
  // The row and its readings are one write: a crash between them would leave a reading of other texts.
  std::optional<Transaction> transaction;
  // An error before the commit below rolls the row back through the destructor; inside a caller's
  // transaction this one joins it.
  if (source) transaction.emplace(table.GetConnection());
  // The entry's idNo only searches and is never set on the row: a positive number that is not
  // found ends in an appended row too.
  if (entry.idNo > 0 && table.Locate("idNo", Value(entry.idNo))) {
    table.Edit();
  } else {
    table.Append();
  }
  table.SetField("timeline", Value(entry.timeline));
  table.SetField("time1", TimeValue(entry.time1));
  table.SetField("time2", TimeValue(entry.time2));
  for (std::size_t n = 0; n < entry.koumoku.size(); ++n) {
    table.SetField("koumoku" + std::to_string(n + 1), Value(entry.koumoku[n]));
  }
  table.SetField("URL", Value(entry.URL));
  for (std::size_t n = 0; n < entry.select.size(); ++n) {
    // A choice of -1 becomes 0, while 3 stays 3.
    table.SetField("select" + std::to_string(n + 1), Value(std::max(entry.select[n], 0)));
  }
  if (memo == MemoField::Write) table.SetField("Memo", Value(entry.Memo));
  table.SetField("DelChk", Value(0));
  table.Post();
  if (source) {
    // The stored texts, as the table cut them, with the memo that stayed when it was not written.
    std::array<std::string, 11> texts;
    for (std::size_t n = 0; n < 10; ++n) {
      const std::string name = "koumoku" + std::to_string(n + 1);
      if (table.HasField(name)) texts[n] = TextOf(table.Field(name));
    }
    if (table.HasField("Memo")) texts[10] = TextOf(table.Field("Memo"));
    ReadingTexts view;
    // The view only points into texts, which must therefore live until StoreReadings returns.
    for (std::size_t n = 0; n < texts.size(); ++n) view[n] = texts[n];
    // The number is read back from the posted row, because for an appended row entry.idNo is not
    // its number.
    StoreReadings(table.GetConnection(), *source, VariantInt(table.Field("idNo"), 0), view);
    transaction->Commit();
  }
}

}  // namespace tesma

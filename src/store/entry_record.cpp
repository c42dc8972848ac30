#include "store/entry_record.h"

#include <algorithm>
#include <optional>

#include "common/text.h"
#include "store/engine.h"
#include "store/reading_table.h"

namespace tesma {

namespace {

std::string TextOf(const Value& value) {
  if (value.IsNull()) return {};
  if (const auto* i = std::get_if<std::int64_t>(&value.v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value.v)) return std::to_string(static_cast<std::int64_t>(*d));
  return std::get<std::string>(value.v);
}

std::int32_t IntOf(const Value& value) { return static_cast<std::int32_t>(VariantInt(value, 0)); }

Value TimeValue(const std::string& time) { return time.empty() ? Value() : Value(NumberOf(time)); }

}  // namespace

std::vector<ItiranType> EntriesOf(const Rows& rows) {
  std::vector<ItiranType> entries;
  entries.reserve(static_cast<std::size_t>(rows.RowCount()));
  const int idNo = rows.ColumnIndex("idNo"), timeline = rows.ColumnIndex("timeline"), time1 = rows.ColumnIndex("time1"),
            time2 = rows.ColumnIndex("time2"), url = rows.ColumnIndex("URL"), memo = rows.ColumnIndex("Memo");
  int koumoku[10], select[3];
  for (int i = 0; i < 10; ++i) koumoku[i] = rows.ColumnIndex("koumoku" + std::to_string(i + 1));
  for (int i = 0; i < 3; ++i) select[i] = rows.ColumnIndex("select" + std::to_string(i + 1));
  // Texts are taken from the result without an intermediate value; a number stored in a text column
  // still reads as its digits.
  auto text = [&rows](int r, int c) -> std::string {
    if (c < 0 || rows.IsNullAt(r, c)) return {};
    std::string_view t = rows.TextAt(r, c);
    return t.empty() ? TextOf(rows.At(r, c)) : std::string(t);
  };
  auto number = [&rows](int r, int c) { return c < 0 ? 0 : IntOf(rows.At(r, c)); };
  auto digits = [&rows](int r, int c) { return c < 0 ? std::string() : TextOf(rows.At(r, c)); };
  for (int r = 0; r < rows.RowCount(); ++r) {
    ItiranType e;
    e.idNo = number(r, idNo);
    e.timeline = number(r, timeline);
    e.time1 = digits(r, time1);
    e.time2 = digits(r, time2);
    for (int i = 0; i < 10; ++i) e.koumoku[static_cast<std::size_t>(i)] = text(r, koumoku[i]);
    for (int i = 0; i < 3; ++i) e.select[static_cast<std::size_t>(i)] = number(r, select[i]);
    e.URL = text(r, url);
    e.Memo = text(r, memo);
    entries.push_back(std::move(e));
  }
  return entries;
}

void PostEntry(TableCursor& table, const ItiranType& entry, MemoField memo) {
  ReadingSource* source = table.GetConnection().GetReadingSource();
  // The row and its readings are one write: a crash between them would leave a reading of other texts.
  std::optional<Transaction> transaction;
  if (source) transaction.emplace(table.GetConnection());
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
    for (std::size_t n = 0; n < texts.size(); ++n) view[n] = texts[n];
    StoreReadings(table.GetConnection(), *source, VariantInt(table.Field("idNo"), 0), view);
    transaction->Commit();
  }
}

}  // namespace tesma

/*
 * Reads, restores and removes the entries of YoteiTable whose DelChk is 1, and turns their fields
 * into the text and alignment of list cells. Both changing operations run one statement per id
 * through a shared helper, and their WHERE clause tests DelChk again, so an id alone is never
 * enough to touch a live entry. The column functions leave out the last definition, and the cell
 * functions match field names without regard to letter case.
 */
#include "trash/trash.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "store/engine.h"

namespace tesma {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters because tolower is undefined for negative char values, which bytes of
  // Japanese text can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Runs statement once for every id, all in one transaction.
int ForEachId(Connection& connection, std::string_view statement, const std::vector<std::int32_t>& ids) {
  Transaction transaction(connection);
  int changed = 0;
  // A repeated id counts once: after its first run the row is gone or has DelChk 0, so the second
  // run matches nothing.
  for (std::int32_t id : ids) changed += connection.Execute(statement, {Value(id)});
  // Reached only if every statement succeeded; an exception leaves the function without a commit.
  transaction.Commit();
  return changed;
}

// A negative column index or a NULL cell gives empty text. When TextAt yields nothing, the cell's
// value is converted to text instead.
std::string TextCell(const Rows& rows, int row, int column) {
  if (column < 0 || rows.IsNullAt(row, column)) return {};
  std::string_view text = rows.TextAt(row, column);
  return text.empty() ? VariantText(rows.At(row, column), "") : std::string(text);
}

std::int64_t NumberCell(const Rows& rows, int row, int column) {
  return column < 0 ? 0 : VariantInt(rows.At(row, column), 0);
}

}  // namespace

std::vector<ItiranType> ReadTrash(Connection& connection) {
  Rows rows = connection.Select("SELECT * FROM YoteiTable WHERE DelChk=1");
  // Columns are looked up by name once, before the loop, because SELECT * leaves their order to
  // the table. The cell helpers turn a negative index into empty text or 0.
  const int idNo = rows.ColumnIndex("idNo"), timeline = rows.ColumnIndex("timeline"), time1 = rows.ColumnIndex("time1"),
            time2 = rows.ColumnIndex("time2"), url = rows.ColumnIndex("URL"), memo = rows.ColumnIndex("Memo");
  int koumoku[10], select[3];
  for (int i = 0; i < 10; ++i) koumoku[i] = rows.ColumnIndex("koumoku" + std::to_string(i + 1));
  for (int i = 0; i < 3; ++i) select[i] = rows.ColumnIndex("select" + std::to_string(i + 1));
  std::vector<ItiranType> entries(static_cast<std::size_t>(rows.RowCount()));
  for (int r = 0; r < rows.RowCount(); ++r) {
    ItiranType& e = entries[static_cast<std::size_t>(r)];
    e.idNo = static_cast<std::int32_t>(NumberCell(rows, r, idNo));
    e.timeline = static_cast<std::int32_t>(NumberCell(rows, r, timeline));
    e.time1 = TextCell(rows, r, time1);
    e.time2 = TextCell(rows, r, time2);
    for (std::size_t i = 0; i < 10; ++i) e.koumoku[i] = TextCell(rows, r, koumoku[i]);
    for (std::size_t i = 0; i < 3; ++i) e.select[i] = static_cast<std::int32_t>(NumberCell(rows, r, select[i]));
    e.URL = TextCell(rows, r, url);
    e.Memo = TextCell(rows, r, memo);
  }
  return entries;
}

int CountTrash(Connection& connection) {
  Rows rows = connection.Select("SELECT count(*) FROM YoteiTable WHERE DelChk=1");
  // count(*) returns one row even when nothing matches, so cell 0,0 exists.
  return static_cast<int>(VariantInt(rows.At(0, 0), 0));
}

int PutBack(Connection& connection, const std::vector<std::int32_t>& ids) {
  return ForEachId(connection, "UPDATE YoteiTable SET DelChk=0 WHERE idNo=? AND DelChk=1", ids);
}

int DeleteForGood(Connection& connection, const std::vector<std::int32_t>& ids) {
  return ForEachId(connection, "DELETE FROM YoteiTable WHERE idNo=? AND DelChk=1", ids);
}

DefinitionTable DustColumns(const DefinitionTable& definitions) {
  // Without this check, end() - 1 would be undefined for an empty table.
  if (definitions.empty()) return {};
  return DefinitionTable(definitions.begin(), definitions.end() - 1);
}

// Built from the same columns as the list, so for fields idno and timeline before the last one it
// gives "no,idno,timeline".
std::string DustColumnKeys(const DefinitionTable& definitions) {
  std::string keys = "no";
  for (const TeigiType& d : DustColumns(definitions)) keys += "," + d.fieldName;
  return keys;
}

// The order of the tests matters: "timeline" also contains "time" and has to be handled before the
// time branch. A field that no branch knows gives empty text.
std::string DustCellText(std::string_view field, const ItiranType& entry, const ChoiceLists& choices) {
  const std::string name = Lower(field);
  if (name == "idno") return std::to_string(entry.idNo);
  if (Contains(name, "timeline")) {
    // Only eight-digit numbers are split: 20050319 gives 2005, 200503 % 100 = 3 and 19, hence
    // "2005/3/19" without leading zeros.
    if (entry.timeline < 10000000 || entry.timeline > 99999999) return {};
    return std::to_string(entry.timeline / 10000) + "/" + std::to_string(entry.timeline / 100 % 100) + "/" +
           std::to_string(entry.timeline % 100);
  }
  if (name == "koumoku1" || name == "koumoku2" || name == "koumoku3") {
    return entry.koumoku[static_cast<std::size_t>(name.back() - '1')];
  }
  if (name == "url") return entry.URL;
  if (Contains(name, "time")) {
    const std::string& stored = name == "time2" ? entry.time2 : entry.time1;
    // At most nine digits always fit into 32 bits, so stoi cannot overflow. "0930" becomes "930",
    // and "0" shows as empty.
    if (stored.empty() || stored.size() > 9 || !IsAllDigits(stored)) return {};
    const std::int32_t number = std::stoi(stored);
    return number > 0 ? std::to_string(number) : std::string();
  }
  if (Contains(name, "select")) {
    // The first digit from 1 to 3 picks the list: "select2" gives list 2 and the value in
    // select[1]. A name without such a digit gives empty text.
    auto digit = std::find_if(name.begin(), name.end(), [](char c) { return c >= '1' && c <= '3'; });
    if (digit == name.end()) return {};
    const int list = *digit - '0';
    return choices.ChoiceText(list, entry.select[static_cast<std::size_t>(list - 1)]);
  }
  return {};
}

DustAlignment DustAlignmentOf(std::string_view field) {
  const std::string name = Lower(field);
  if (name == "timeline" || name == "time1" || name == "time2") return DustAlignment::Center;
  if (name == "no" || name == "idno") return DustAlignment::Right;
  return DustAlignment::Left;
}

}  // namespace tesma

/*
 * Turns parsed CSV records and a column-to-field mapping into rows of YoteiTable and SelectTable.
 * The dry run and the real import share Check, so both apply the same rules; the import only adds
 * a callback that receives the values. Unknown choice texts get their future ids while the records
 * are read, the entries store those ids at once, and the choice rows follow after the last entry.
 * The target functions serve the mapping step before that, where a field can be held by one row at
 * a time.
 */
#include "transfer/csv_import.h"

#include <functional>
#include <map>

#include "common/dates.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "store/choice_lists.h"
#include "store/engine.h"

namespace tesma {
namespace {

// Counted in CP932 bytes, so a choice text holds at most 15 double-byte characters.
constexpr int kChoiceTextBytes = 30;

// The entry columns of the insert, in order; a mapped field fills its own slot.
constexpr const char* kColumns[] = {"timeline",  "time1",    "time2",    "koumoku1", "koumoku2", "koumoku3",
                                    "koumoku4",  "koumoku5", "koumoku6", "koumoku7", "koumoku8", "koumoku9",
                                    "koumoku10", "URL",      "select1",  "select2",  "select3"};
// A slot is a position in this list: 0 the date, 1 and 2 the times, 3 to 12 the texts, 13 the URL,
// 14 to 16 the choices. The functions below and the defaults in Check use these numbers directly,
// so adding or moving a column means changing them too.
constexpr std::size_t kColumnCount = std::size(kColumns);

// The slot of a target field, or -1.
int SlotOf(std::string_view field) {
  // The list spells this column URL and the comparison below minds letter case, so the lower-case
  // field name needs its own case.
  if (field == "url") return 13;
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    if (field == kColumns[i]) return static_cast<int>(i);
  }
  return -1;
}

bool IsTimeSlot(int slot) { return slot == 1 || slot == 2; }
// Slots 14, 15 and 16 give lists 1, 2 and 3; 0 means the slot holds no choice, which Check reads
// as false.
int ChoiceListOfSlot(int slot) { return slot >= 14 ? slot - 13 : 0; }

bool IsValidTime(const std::string& t) { return IsAllDigits(t) && TimeInputOf(t) != kBadTime; }

// One choice list as the import sees it: the texts with their ids, existing ones first.
struct ChoiceIndex {
  std::map<std::string, std::int32_t, std::less<>> idOfText;
  // Stays at the highest stored id while new texts are added; IdOf and the end of Check both count
  // up from it.
  std::int32_t maxId = 0;
  std::vector<std::string> added;
  // The id a text stores: 0 for none, an existing choice's id, or the id it will get as a new one.
  std::int32_t IdOf(std::string_view item) {
    if (item.empty() || item == kNoChoice) return 0;
    // Cut before the lookup, so long items that are equal after the cut share one id instead of
    // making two choices.
    std::string text = Cp932CutToBytes(item, kChoiceTextBytes);
    if (text == kNoChoice) return 0;
    auto it = idOfText.find(text);
    if (it != idOfText.end()) return it->second;
    // With maxId 7 the first new text gets 8 and the second 9. Entering the text in idOfText makes
    // a repeat find that id again.
    std::int32_t id = maxId + 1 + static_cast<std::int32_t>(added.size());
    idOfText.emplace(text, id);
    added.push_back(std::move(text));
    return id;
  }
};

std::array<ChoiceIndex, 3> ReadChoiceIndex(Connection* target) {
  std::array<ChoiceIndex, 3> index;
  // Without a connection or a table every text counts as new, and the ids start at 1.
  if (!target || !target->TableExists("SelectTable")) return index;
  Rows rows =
      target->Select("SELECT selectSyu,id,SelectStr FROM SelectTable WHERE selectSyu BETWEEN 1 AND 3 ORDER BY id");
  for (rows.First(); !rows.Eof(); rows.Next()) {
    auto list = static_cast<std::size_t>(VariantInt(rows.Field("selectSyu"), 0) - 1);
    auto id = static_cast<std::int32_t>(VariantInt(rows.Field("id"), 0));
    ChoiceIndex& c = index[list];
    // emplace keeps the first id of a repeated text, and the rows come by id, so the lowest wins;
    // maxId still counts the others, so their ids are not given out again.
    c.idOfText.emplace(VariantText(rows.Field("SelectStr"), ""), id);
    c.maxId = std::max(c.maxId, id);
  }
  return index;
}

std::string LineFault(const char* what, int line) {
  return std::string(what) + std::to_string(line) + "目付近を\n修正して下さい";
}

// Runs the checks; with emit, hands it the column values of each entry as soon as its record passed,
// and afterwards those of each new choice (list number, id, text).
using Emit = std::function<void(const Params&)>;
CsvImportCheck Check(const std::vector<CsvRecord>& records, const std::vector<std::string>& mapping, bool headerLine,
                     Connection* target, std::int32_t today, const Emit* emit) {
  const bool values = emit != nullptr;
  CsvImportCheck result;
  std::vector<std::pair<std::size_t, int>> mapped;  // column, slot
  for (std::size_t c = 0; c < mapping.size(); ++c) {
    // A field without a slot is dropped like an unmapped column; a mapping of nothing else ends in
    // NothingMapped.
    int slot = SlotOf(mapping[c]);
    if (slot >= 0) mapped.emplace_back(c, slot);
  }
  if (mapped.empty()) {
    result.fault = CsvImportCheck::Fault::NothingMapped;
    result.message = "取り込み選択が１件もありません";
    return result;
  }
  std::array<ChoiceIndex, 3> choices = ReadChoiceIndex(target);
  // The first record sets the width even when it is the header line. Longer records pass; the
  // mapping must not name columns beyond this width, since items are read by index.
  const std::size_t columns = records.empty() ? 0 : records.front().items.size();
  Params row;
  for (std::size_t r = headerLine ? 1 : 0; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    if (record.items.size() < columns) {
      result.fault = CsvImportCheck::Fault::ShortLine;
      result.message = LineFault("CSV書式エラー行:", record.line);
      return result;
    }
    if (values) {
      // The row is reused, so each record starts from the defaults again; otherwise a record
      // without a date or time would keep the value of the one before.
      row.resize(kColumnCount);
      row[0] = Value(today);
      for (std::size_t s = 1; s <= 2; ++s) row[s] = Value();
      for (std::size_t s = 3; s <= 13; ++s) row[s] = Value("");
      for (std::size_t s = 14; s < kColumnCount; ++s) row[s] = Value(0);
    }
    for (auto [column, slot] : mapped) {
      const std::string& item = record.items[column];
      if (IsTimeSlot(slot)) {
        std::string t = CsvTimeOf(item);
        // An item not recognised as a time comes back empty and leaves the column null. A text
        // taken for a time but not valid, such as the "9?" made from "9時x分", stops the run.
        if (!t.empty() && !IsValidTime(t)) {
          result.fault = CsvImportCheck::Fault::BadTime;
          result.message = LineFault("CSV時刻エラー行:", record.line);
          return result;
        }
        if (values && !t.empty()) row[static_cast<std::size_t>(slot)] = Value(ToInt(t));
      } else if (int list = ChoiceListOfSlot(slot)) {
        // Needed in the dry run too, since IdOf is what collects the new texts.
        std::int32_t id = choices[static_cast<std::size_t>(list - 1)].IdOf(item);
        if (values) row[static_cast<std::size_t>(slot)] = Value(id);
      } else if (slot == 0) {
        std::int32_t date = CsvDateOf(item);
        // An unreadable date is no fault; the entry keeps today.
        if (values && date != 0) row[0] = Value(date);
      } else if (values) {
        row[static_cast<std::size_t>(slot)] = Value(item);
      }
    }
    if (values) (*emit)(row);
    ++result.entryCount;
  }
  for (std::size_t l = 0; l < 3; ++l) {
    result.newChoices[l] = choices[l].added;
    // The ids the entries already store for them.
    if (values) {
      for (std::size_t k = 0; k < choices[l].added.size(); ++k) {
        // The same sum as in IdOf: the text at position k was added when the list held k texts.
        // The id also serves as SortNo.
        std::int32_t id = choices[l].maxId + 1 + static_cast<std::int32_t>(k);
        (*emit)({Value(static_cast<std::int64_t>(l + 1)), Value(id), Value(id), Value(choices[l].added[k])});
      }
    }
  }
  return result;
}

}  // namespace

std::vector<CsvTarget> CsvTargetsOf(const DefinitionTable& definitions) {
  std::vector<CsvTarget> targets;
  for (const TeigiType& d : definitions) {
    if (d.fieldName == "idno" || d.fieldName == "memo") continue;
    targets.push_back({d.fieldName, d.displayName});
  }
  return targets;
}

std::vector<CsvTarget> OfferedTargets(const std::vector<CsvTarget>& targets, const std::vector<std::string>& mapping,
                                      std::size_t row) {
  std::vector<CsvTarget> offered;
  for (const CsvTarget& t : targets) {
    bool held = false;
    // The row's own target does not count as held, so it stays on offer and NextTarget can find
    // its place.
    for (std::size_t r = 0; r < mapping.size(); ++r) held = held || (r != row && mapping[r] == t.fieldName);
    if (!held) offered.push_back(t);
  }
  return offered;
}

std::string NextTarget(const std::vector<CsvTarget>& targets, const std::vector<std::string>& mapping,
                       std::size_t row) {
  std::vector<CsvTarget> offered = OfferedTargets(targets, mapping, row);
  const std::string current = row < mapping.size() ? mapping[row] : std::string();
  std::size_t position = 0;  // none counts as 0
  for (std::size_t i = 0; i < offered.size(); ++i) {
    // With A, B and C offered, B gives position 2 and so C; C gives 3, past the end, and so none;
    // none gives 0 and so A.
    if (offered[i].fieldName == current && !current.empty()) position = i + 1;
  }
  return position < offered.size() ? offered[position].fieldName : std::string();
}

std::int32_t CsvDateOf(std::string_view item) {
  // The weekday goes first: "2024年 1月 5日 (金)" reaches the date parser as "2024/ 1/ 5 ".
  std::string text(item.substr(0, item.find('(')));
  if (text.find("年") != std::string::npos) {
    text = ReplaceAll(ReplaceAll(ReplaceAll(text, "年", "/"), "月", "/"), "日", "");
  }
  return DateTextToNumber(text);
}

std::string CsvTimeOf(std::string_view item) {
  if (!item.empty() && IsAllDigits(item)) return std::string(item);
  std::size_t hour = item.find("時");
  std::size_t minute = item.find("分");
  if (hour == std::string_view::npos || minute == std::string_view::npos) return {};
  std::string_view after = item.substr(hour + std::string_view("時").size());
  after = after.substr(0, after.find("分"));
  std::int32_t m;
  try {
    m = NumberOf(after);
  } catch (const TesmaError&) {
    return std::string(item.substr(0, hour)) + "?";  // no number: a time the check refuses
  }
  std::string two = std::to_string(m);
  // Padded to two digits, so "9時5分" gives "905" and not "95".
  two = two.size() >= 2 ? two.substr(two.size() - 2) : "0" + two;
  return std::string(item.substr(0, hour)) + two;
}

CsvImportCheck CheckCsvImport(const std::vector<CsvRecord>& records, const std::vector<std::string>& mapping,
                              bool headerLine, Connection* target) {
  // The date is used only for emitted values, so 0 will do here.
  return Check(records, mapping, headerLine, target, 0, nullptr);
}

std::size_t ImportCsv(Connection& target, const std::vector<CsvRecord>& records,
                      const std::vector<std::string>& mapping, bool headerLine, std::int32_t today) {
  std::string insert = "INSERT INTO YoteiTable (";
  for (std::size_t i = 0; i < kColumnCount; ++i) insert += std::string(i ? "," : "") + kColumns[i];
  insert += ",DelChk) VALUES (";
  for (std::size_t i = 0; i < kColumnCount; ++i) insert += i ? ",?" : "?";
  insert += ",0)";
  const std::string insertChoice =
      "INSERT INTO SelectTable (selectSyu,id,SortNo,SelectStr,HyojiChk) VALUES (?,?,?,?,1)";
  CsvImportCheck check;
  try {
    // Each entry goes in as soon as its record passed the checks; a fault found later rolls them back.
    Transaction transaction(target);
    Emit emit = [&](const Params& values) {
      // An entry has 17 values and a choice 4; this count alone picks the statement.
      target.Execute(values.size() == kColumnCount ? insert : insertChoice, values);
    };
    check = Check(records, mapping, headerLine, &target, today, &emit);
    if (check.fault == CsvImportCheck::Fault::None) transaction.Commit();
  } catch (const TesmaError& e) {
    throw TesmaError(std::string("取り込みに失敗したため、何も取り込んでいません。\n") + e.what());
  }
  // Thrown outside the try, so the check's message reaches the user without the prefix added
  // above.
  if (check.fault != CsvImportCheck::Fault::None) throw TesmaError(check.message);
  return check.entryCount;
}

}  // namespace tesma

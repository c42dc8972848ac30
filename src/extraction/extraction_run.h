#pragma once

// The extraction run: conditions on the fields of the current data set mark the matching entries
// (YoteiTable.TyusyutuChk). Numbers, dates, times and choices are conditions in SQL; the text fields are
// fuzzy regular expressions matched row by row. The whole run is one transaction, and every condition
// is checked before anything is written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

class ChoiceLists;
class DataModule;
class ReadingSource;

enum class ConditionKind {
  None,    // a field that takes no condition
  Number,  // idno: one edit, the entry's number
  Date,    // timeline: from and to
  Time,    // time1, time2: from and to
  Choice,  // select1..select3: a drop-down list
  Text,    // koumoku1..koumoku10, url, memo: a fuzzy regular expression
};

// What a field of the definitions takes as a condition (letter case ignored).
ConditionKind ConditionKindOf(std::string_view fieldName);
// The YoteiTable column of a field that takes a condition; empty for the others.
std::string ConditionColumnOf(std::string_view fieldName);
// The choice list of select1..select3 (1..3); 0 for any other field.
int ChoiceListOf(std::string_view fieldName);

// One condition row as the user left it.
struct ConditionRow {
  std::string fieldName;
  std::string first;   // the edit, or the "from" edit
  std::string second;  // the "to" edit of date and time rows
  // The drop-down position of a choice row: 0 is "抽出なし", k >= 1 is the list's item k + 1 (its
  // first item, "登録なし", is not offered).
  int choicePosition = 0;
};

enum class ExtractionMethod { AllMatch, AnyMatch };  // "全て一致", "どれか一致"

// The id a choice row's drop-down position stands for; -1 for position 0 or past the list.
std::int64_t ChoiceIdAt(const ChoiceLists& choices, int listNumber, int choicePosition);

// The SQL part of the conditions: the WHERE condition (empty for none) and its bound values.
struct SqlCondition {
  std::string where;
  std::vector<std::int64_t> values;
};

struct ExtractionResult {
  enum class Outcome {
    Marked,         // the run is written; markedCount entries are marked (0: nothing found)
    InputError,     // a condition cannot be used; nothing was written
    DatabaseError,  // the engine refused; reported through the store, nothing was written
  };
  Outcome outcome = Outcome::Marked;
  int markedCount = 0;
  // InputError: the row and edit at fault and the text to show ("確認").
  int row = -1;
  bool secondEdit = false;
  std::string message;
};

inline constexpr char kBadDateMessage[] = "日付エラー";
inline constexpr char kBadTimeMessage[] = "時間は0時0分から23時59分までにして下さい";

// "読みでも探す": a text condition written in kana or romaji also finds an entry whose reading of that
// field holds it (koumoku1..koumoku10 and the memo). Readings are taken from the reading table; source,
// when given, reads an entry that has none there yet.
struct ReadingSearch {
  bool on = false;
  ReadingSource* source = nullptr;
};

class ExtractionRun {
 public:
  // currentYear: the year of Today, for dates typed without one.
  ExtractionRun(std::vector<ConditionRow> rows, ExtractionMethod method, int currentYear, ReadingSearch reading = {});

  // Checks every row in order: dates and times readable, text conditions valid regular expressions.
  // The first fault is returned as an InputError; Marked when all rows can be used.
  ExtractionResult Check() const;
  // The SQL part of the checked conditions, joined by the method.
  SqlCondition Sql(const ChoiceLists& choices) const;
  // Checks, then clears every mark, marks by the SQL part and then by the text conditions, and counts,
  // all in one transaction on the store's m1db (pointed at the current data set).
  ExtractionResult Run(DataModule& store) const;

 private:
  std::vector<ConditionRow> rows_;
  ExtractionMethod method_;
  int currentYear_;
  ReadingSearch reading_;
};

}  // namespace tesma

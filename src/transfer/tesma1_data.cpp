/*
 * Converts between the text of tesma1dat.txt and records, and appends such records to a data set.
 * The reader walks the lines with a small state machine that accepts record tags only in rising
 * sequence, and the writer produces text that the reader takes back. ImportTesma1 turns the raw
 * texts of a record into numbers through the Tesma1...Of functions and inserts everything in one
 * transaction. ImportTesma1File joins reading, import and deletion of the file, in that order.
 */
#include "transfer/tesma1_data.h"

#include <system_error>

#include "common/dates.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"
#include "store/engine.h"
#include "transfer/csv_import.h"

namespace tesma {
namespace {

std::string Tag(std::uint64_t n) { return "<" + std::to_string(n) + ">"; }

}  // namespace

std::vector<Tesma1Record> ReadTesma1Records(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  std::vector<Tesma1Record> records;
  // The number the next record must carry. After "<1>" is finished only "<2>" opens a record;
  // outside a memo, a tag with another number is passed over like any stray line.
  std::uint64_t expected = 1;
  bool inRecord = false, collecting = false;
  Tesma1Record current;
  auto isTag = [](const std::string& l) {
    return l.size() > 2 && l.front() == '<' && l.back() == '>' &&
           IsAllDigits(std::string_view(l).substr(1, l.size() - 2));
  };
  // Both flags are cleared and current is emptied, so nothing of this record leaks into the next
  // one.
  auto finish = [&] {
    collecting = false;
    inRecord = false;
    records.push_back(std::move(current));
    current = {};
    ++expected;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Inside a memo only a closing "<memoend>" has a meaning, so a memo line such as "<2>" or
    // "<memo>" is kept as text.
    if (collecting) {
      // A memo line that reads "<memoend>" stays memo text unless a record or the end of the file follows.
      if (line == "<memoend>" &&
          (i + 1 >= lines.size() || isTag(lines[i + 1]) || (i + 2 >= lines.size() && lines[i + 1].empty()))) {
        finish();
        continue;
      }
      // Leading empty lines of a memo are dropped.
      if (current.memo.empty() && line.empty()) continue;
      // The line break goes between lines, never after the last. Empty lines within the memo
      // survive: "a", "", "b" become "a", two CR LF and "b".
      if (!current.memo.empty()) current.memo += "\r\n";
      current.memo += line;
      continue;
    }
    if (line == Tag(expected)) {
      current = {};
      inRecord = true;
      // Takes the following line whatever it says and moves the loop index past it, so a title
      // that reads "<memo>" stays a title. At the end of the file the remaining fields stay empty.
      auto take = [&](std::string& field) {
        if (i + 1 < lines.size()) field = lines[++i];
      };
      take(current.date);
      take(current.time);
      take(current.classification);
      take(current.title);
      continue;
    }
    if (!inRecord) continue;
    if (line == "<memo>") collecting = true;
    if (line == "<memoend>") finish();
  }
  return records;
}

std::string Tesma1TextOf(const std::vector<Tesma1Record>& records) {
  std::string text;
  std::uint64_t n = 1;
  for (const Tesma1Record& r : records) {
    // Every line is preceded by its CR LF, which gives the empty first line of the file. An empty
    // memo becomes one empty line, which the reader drops again.
    text += "\r\n" + Tag(n++);
    text += "\r\n" + r.date;
    text += "\r\n" + r.time;
    text += "\r\n" + r.classification;
    text += "\r\n" + r.title;
    text += "\r\n<memo>";
    text += "\r\n" + r.memo;
    text += "\r\n<memoend>";
  }
  return text + "\r\n";
}

std::int32_t Tesma1DateOf(const Tesma1Record& record) { return DateTextToNumber(record.date); }

int Tesma1TimeOf(const Tesma1Record& record) {
  std::string t = CsvTimeOf(record.time);
  if (t.empty()) {
    // "9:30" as the previous version's time field may give it.
    std::size_t colon = record.time.find(':');
    // Takes one or two digits before the colon and needs two characters after it. "9:30" has its
    // colon at 1 and 1 + 3 = 4 characters, giving "930" and then 930; "12:5" would need 5
    // characters and has 4, so it gives -1.
    if (colon != std::string::npos && colon > 0 && colon <= 2 && colon + 3 <= record.time.size()) {
      std::string h = record.time.substr(0, colon), m = record.time.substr(colon + 1, 2);
      if (IsAllDigits(h) && IsAllDigits(m)) t = h + m;
    }
  }
  if (t.empty() || !IsAllDigits(t) || TimeInputOf(t) == kBadTime) return -1;
  return ToInt(t);
}

// A classification that is no number becomes 0 instead of stopping the whole import.
std::int32_t Tesma1ClassOf(const Tesma1Record& record) {
  try {
    return NumberOf(record.classification);
  } catch (const TesmaError&) {
    return 0;
  }
}

std::size_t ImportTesma1(Connection& target, const std::vector<Tesma1Record>& records) {
  static const char* const kClassTexts[] = {"A", "B", "C", "P"};
  try {
    // Commit is the last step inside the try, so an exception from any insert leaves the block
    // with the transaction uncommitted.
    Transaction transaction(target);
    for (const Tesma1Record& r : records) {
      int time = Tesma1TimeOf(r);
      target.Execute(
          "INSERT INTO YoteiTable (timeline,time1,koumoku1,koumoku2,koumoku3,koumoku4,koumoku5,koumoku6,koumoku7,"
          "koumoku8,koumoku9,koumoku10,URL,select1,select2,select3,Memo,DelChk) "
          "VALUES (?,?,?,'','','','','','','','','','',?,0,0,?,0)",
          {Value(Tesma1DateOf(r)), time < 0 ? Value() : Value(time), Value(r.title), Value(Tesma1ClassOf(r)),
           Value(r.memo)});
    }
    // Only the ids that are missing: a list the user already has keeps its texts.
    for (int id = 1; id <= 4; ++id) {
      // The lookup is limited to list 1, as ids are counted per list. A missing id 4 is added with
      // sort number 4 and the text at index 3, "P".
      Rows have = target.Select("SELECT id FROM SelectTable WHERE selectSyu=1 AND id=?", {Value(id)});
      if (have.RowCount() > 0) continue;
      target.Execute("INSERT INTO SelectTable (selectSyu,id,SortNo,SelectStr,HyojiChk) VALUES (1,?,?,?,1)",
                     {Value(id), Value(id), Value(kClassTexts[id - 1])});
    }
    transaction.Commit();
  } catch (const TesmaError& e) {
    throw TesmaError(std::string("取り込みに失敗したため、何も取り込んでいません。\n") + e.what());
  }
  return records.size();
}

std::size_t ImportTesma1File(Connection& target, const std::filesystem::path& file) {
  std::vector<Tesma1Record> records = ReadTesma1Records(ReadTextFile(file));
  std::size_t count = ImportTesma1(target, records);
  std::error_code ec;
  // Deleting before the commit could lose the data if the import failed. The exception below is
  // thrown with the entries already stored.
  std::filesystem::remove(file, ec);
  if (ec) {
    throw TesmaError("取り込みは終わりましたが、" + file.string() + " を削除できませんでした (" + ec.message() +
                     ")。\n同じデータを二度取り込まないよう、このファイルを消してください。");
  }
  return count;
}

}  // namespace tesma

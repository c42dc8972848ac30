/*
 * Copies the dated rows of an old entry table into one tagged CP932 text file. RunQuorex drives
 * it: the user picks the database, Tesma1RecordsOf turns the rows of a RowSource into text
 * records, UnwritableChars looks for characters the encoding lacks, and the file is written last.
 * All records stay in memory until then, so a failed read or a refused replacement leaves no
 * half-made output. Each way out but a cancelled file dialog ends with a message.
 */
#include "exporter/quorex.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "common/dialogs.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"

namespace tesma {
namespace {

// What stands in for a character Shift-JIS cannot hold, when the user agrees.
constexpr char kGeta[] = "〓";

// Column names are matched without regard to case, so "Nengetu" is found as "nengetu". The casts
// are needed because std::tolower is undefined for negative char values, which bytes of Japanese
// text can be.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The tagged file has one line per field but the memo, and no escapes: a line break elsewhere would
// shift every field after it.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // CR LF counts as one break: "a\r\nb" becomes "a b" with a single blank.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::int64_t WholeNumberOf(std::string_view text) {
  std::int64_t n = 0;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // from_chars accepts no leading blanks, hence the loop above, and leaves n alone when it fails.
  // Empty, non-numeric or overflowing text therefore gives 0, and "3.0" gives 3.
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

std::string ReplaceUnwritable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    // NextCodePoint moves i past the character, so the bytes from start to i are exactly that
    // character and a writable one is copied unchanged.
    char32_t c = NextCodePoint(text, i);
    if (Cp932CharLength(c) == 0) {
      out += kGeta;
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

}  // namespace

std::string ShortDateOf(double days) {
  using namespace std::chrono;
  // Truncation towards zero, not floor, because the fraction is a time of day even for negative
  // values: -1.25 is day -1 (1899/12/29) at 06:00, where floor would give day -2.
  const auto day = static_cast<int>(std::trunc(days));
  year_month_day ymd{sys_days{year{1899} / December / 30} + std::chrono::days{day}};
  return PadNumber(static_cast<int>(ymd.year()), "0", 4) + "/" + PadNumber(static_cast<unsigned>(ymd.month()), "0", 2) +
         "/" + PadNumber(static_cast<unsigned>(ymd.day()), "0", 2);
}

std::string HhmmOf(double days) {
  // Dates before 1899-12-30 are stored as the day minus the fraction.
  double fraction = std::fabs(days - std::trunc(days));
  // A binary fraction seldom hits a whole second, so it is rounded first; cutting could turn 14:45
  // into 14:44. The remainder keeps a fraction that rounds up to 86400 from giving hour 24.
  auto seconds = static_cast<long>(std::lround(fraction * 86400.0)) % 86400;
  // 14:45:30 is 53130 seconds: 14 * 100 plus 2730 / 60 = 45 gives "1445". Nothing is padded, so
  // 09:05 gives "905".
  return std::to_string(seconds / 3600 * 100 + seconds % 3600 / 60);
}

std::vector<Tesma1Record> Tesma1RecordsOf(RowSource& source) {
  static const char* const kNames[] = {"nengetu", "gikoku", "bunrui", "Titol", "yotei"};
  std::vector<std::string> columns = source.Columns();
  std::size_t index[5];
  // index[k] is where the table keeps kNames[k], so its columns may stand in any order. The code
  // below uses the numbers directly: 0 date, 1 time, 2 classification, 3 title, 4 memo.
  for (std::size_t k = 0; k < 5; ++k) {
    auto it =
        std::find_if(columns.begin(), columns.end(), [&](const std::string& c) { return SameName(c, kNames[k]); });
    if (it == columns.end()) throw TesmaError(std::string("テーブル skdata_t に列 ") + kNames[k] + " がありません");
    index[k] = static_cast<std::size_t>(it - columns.begin());
  }
  std::vector<Tesma1Record> records;
  std::vector<SourceValue> row;
  // 32 bits: the previous exporter's 16-bit counter stopped at 32766 dated rows.
  std::uint32_t counted = 0;
  while (source.Next(row)) {
    // The indexes were checked against the column list only, so a shorter row would be read past
    // its end.
    if (row.size() < columns.size()) throw TesmaError("skdata_t の行の列が足りません");
    const SourceValue& date = row[index[0]];
    // A real date value counts even when its text is empty; a date kept as text must hold
    // something.
    if (date.isNull || (!date.isDate && date.text.empty())) continue;
    if (counted == std::numeric_limits<std::uint32_t>::max()) throw TesmaError("skdata_t の行が多すぎます");
    ++counted;
    Tesma1Record r;
    r.date = date.isDate ? ShortDateOf(date.days) : OneLine(date.text);
    const SourceValue& time = row[index[1]];
    if (time.isDate) {
      r.time = HhmmOf(time.days);
    } else if (!time.isNull) {
      // "09:30" and "9時30分" as the importer reads them; anything else as it stands.
      Tesma1Record probe;
      probe.time = time.text;
      int hhmm = Tesma1TimeOf(probe);
      r.time = hhmm >= 0 ? std::to_string(hhmm) : OneLine(time.text);
    }
    const SourceValue& group = row[index[2]];
    // The table counts classifications from 0 and the record from 1: 2 becomes "3", and null or
    // unreadable text becomes "1".
    r.classification = std::to_string((group.isNull ? 0 : WholeNumberOf(group.text)) + 1);
    r.title = OneLine(row[index[3]].text);
    r.memo = row[index[4]].text;
    records.push_back(std::move(r));
  }
  return records;
}

std::vector<UnwritableChar> UnwritableChars(const std::vector<Tesma1Record>& records) {
  std::vector<UnwritableChar> found;
  for (std::size_t n = 0; n < records.size(); ++n) {
    const Tesma1Record& r = records[n];
    // The same five fields as in the replacement loop of RunQuorex. A field added to the record
    // must go into both, or its characters are replaced without being asked about, or asked about
    // and not replaced.
    for (const std::string* field : {&r.date, &r.time, &r.classification, &r.title, &r.memo}) {
      for (std::size_t i = 0; i < field->size();) {
        std::size_t start = i;
        char32_t c = NextCodePoint(*field, i);
        if (Cp932CharLength(c) == 0) {
          // Numbers start at 1 and count the exported records, not the table's rows, as undated
          // rows were skipped. A character that occurs twice is listed twice, so the list's size
          // is the number of replacements.
          found.push_back({static_cast<std::uint32_t>(n + 1), field->substr(start, i - start)});
        }
      }
    }
  }
  return found;
}

void RunQuorex(Dialogs& dialogs, const std::filesystem::path& outputFolder, const std::filesystem::path& startFolder,
               const RowSourceOpener& open) {
  const std::string path = dialogs.ChooseFile("開く", startFolder.string(), "MDBﾌｧｲﾙ(*.MDB) (*.mdb *.MDB)");
  if (path.empty()) return;
  const std::string_view expected = kQuorexDatabaseName;
  // The length is compared first because the sizes are unsigned: for a shorter path the
  // subtraction would wrap to a huge offset.
  if (path.size() < expected.size() || path.compare(path.size() - expected.size(), expected.size(), expected) != 0) {
    dialogs.Message("テスマ１のデータではありません");
    return;
  }
  std::vector<Tesma1Record> records;
  try {
    // The source lives only inside this block, so the database is closed again before the user is
    // asked anything.
    std::unique_ptr<RowSource> source = open(path);
    records = Tesma1RecordsOf(*source);
  } catch (const TesmaError& e) {
    dialogs.Message(std::string("テスマ１のデータを読み込めませんでした。\n") + e.what());
    return;
  }
  std::vector<UnwritableChar> unwritable = UnwritableChars(records);
  if (!unwritable.empty()) {
    std::string where;
    // The question names the first three places at most; the full number follows from the list's
    // size.
    for (std::size_t i = 0; i < unwritable.size() && i < 3; ++i) {
      where += (i ? "、" : "") + std::to_string(unwritable[i].record) + "件目の「" + unwritable[i].character + "」";
    }
    if (unwritable.size() > 3) where += " ほか";
    const std::string question = "Shift-JIS で書けない文字が " + std::to_string(unwritable.size()) + " 個あります（" +
                                 where + "）。\n「" + kGeta + "」に置き換えて書き出しますか";
    if (!dialogs.YesNo(question)) {
      dialogs.Message("書き出しを取りやめました");
      return;
    }
    for (Tesma1Record& r : records) {
      for (std::string* field : {&r.date, &r.time, &r.classification, &r.title, &r.memo}) {
        *field = ReplaceUnwritable(*field);
      }
    }
  }
  try {
    WriteFileAtomic(outputFolder / kTesma1FileName, Cp932Encode(Tesma1TextOf(records)));
  } catch (const TesmaError& e) {
    dialogs.Message(std::string(kTesma1FileName) + " を書き出せませんでした。\n" + e.what());
    return;
  }
  dialogs.Message("テスマ１データのエクスポートが完了しました");
}

}  // namespace tesma

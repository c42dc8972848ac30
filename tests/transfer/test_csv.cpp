/*
 * Follows a CSV file from bytes to stored entries. DecodeCsvBytes settles the encoding, ParseCsv
 * cuts the text into records, CheckCsvImport tests them against a mapping, and ImportCsv writes
 * them to the database. A mapping holds one target field name per CSV column, in column order, and
 * an empty name leaves that column out. The first tests need no database; the CsvImportTest ones
 * write to the fixture's store and read the rows back. The date 20261219 passed to the imports
 * serves as today, which keeps the results independent of the clock.
 */
#include <gtest/gtest.h>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "transfer/csv_import.h"
#include "transfer/csv_input.h"
#include "transfer/export_files.h"
#include "transfer_fixture.h"

namespace tesma {
namespace {

using Items = std::vector<std::string>;

// Drops the line numbers so that whole parse results compare as nested vectors.
std::vector<Items> ItemsOf(const std::vector<CsvRecord>& records) {
  std::vector<Items> out;
  for (const auto& r : records) out.push_back(r.items);
  return out;
}

// A blank line ends the input only outside quotes: "c,d" after one is lost, while the blank line
// between "one" and "two" stays in its item. An opening quote that finds no closing one is dropped
// and the rest is split by the unquoted rules, so "abc,def" still gives two items.
TEST(CsvInput, UnquotedItemsKeepTheOldRulesAndQuotedOnesAreReadWhole) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<Items> records;
  } cases[] = {
      {"plain, not trimmed", "a, b ,c\r\n", {{"a", " b ", "c"}}},
      {"line ends of all kinds", "a\r\nb\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}},
      {"an empty line ends the input", "a,b\r\n\r\nc,d\r\n", {{"a", "b"}}},
      {"empty items and a trailing comma", ",x,\r\n", {{"", "x", ""}}},
      {"quoted: commas, doubled quotes and line breaks belong",
       "\"a,b\",\"say \"\"hi\"\"\",\"one\r\n\r\ntwo\"\r\nnext\r\n",
       {{"a,b", "say \"hi\"", "one\r\n\r\ntwo"}, {"next"}}},
      {"a quote inside as the old export wrote it", "\"He said \"hi\"\",x\r\n", {{"He said \"hi\"", "x"}}},
      {"an opening quote without its closing one", "\"abc,def\r\n", {{"abc", "def"}}},
      {"a quote in an unquoted item stays", "a\"b,c\"\r\n", {{"a\"b", "c\""}}},
      {"an unclosed quote at the end of the file", "\"a\r\nb", {{"a"}, {"b"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ItemsOf(ParseCsv(c.text)), c.records) << c.name;
}

TEST(CsvInput, RecordsKnowTheLineTheyStartOn) {
  std::vector<CsvRecord> records = ParseCsv("a\r\n\"b\r\nc\nd\",e\r\nf\r\n");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].line, 1);
  EXPECT_EQ(records[1].line, 2);
  EXPECT_EQ(records[2].line, 5);
}

TEST(CsvInput, ShiftJisOrUtf8AsTheBytesSay) {
  const std::string text = "件名,～①\\\r\nｱｲｳ,〜\r\n";
  // Spreadsheets here write U+301C where Shift-JIS files give U+FF5E: the program keeps the latter.
  const std::string stored = "件名,～①\\\r\nｱｲｳ,～\r\n";
  EXPECT_EQ(DecodeCsvBytes(Cp932Encode(stored)), stored);
  // The byte order mark must not survive decoding, or it would stick to the first item of the
  // first record.
  EXPECT_EQ(DecodeCsvBytes("\xEF\xBB\xBF" + text), stored);
  // Japanese UTF-8 mostly reads as valid Shift-JIS too; it is taken as UTF-8 all the same.
  EXPECT_EQ(DecodeCsvBytes("会議,場所\r\n"), "会議,場所\r\n");
  // Pure ASCII has the same bytes in both encodings, so either choice must leave it unchanged.
  EXPECT_EQ(DecodeCsvBytes("plain,ascii\r\n"), "plain,ascii\r\n");
}

TEST(CsvInput, UnreadableBytesAndCharactersShiftJisCannotHoldNameTheirLine) {
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "a\r\nb\r\n𠮷野家\r\n",
       "CSVファイルの3行目の「𠮷」は Shift-JIS にない文字のため、取り込めません"},
      {"a\nb\n" + Cp932Encode("漢字") + "\n\x82\n",
       "CSVファイルの4行目に Shift-JIS として読めない文字があるため、取り込めません"},
      {"\xEF\xBB\xBF"
       "a\r\n\xFF\r\n",
       "CSVファイルの2行目に UTF-8 として読めない文字があるため、取り込めません"},
  };
  for (const auto& c : cases) {
    try {
      DecodeCsvBytes(c.bytes);
      // Records the miss without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const TesmaError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A date of 0 means none could be read: 2023/2/29 does not exist, and 1800/1/1 is refused although
// it is a real day.
TEST(CsvConversions, DatesAndTimesByTargetField) {
  struct DateCase {
    const char* item;
    std::int32_t date;
  } dates[] = {{"2024年 1月 5日 (金)", 20240105},
               {"2007/4/1", 20070401},
               {"20070401", 20070401},
               {"2024年2月29日", 20240229},
               {"2023/2/29", 0},
               {"明日", 0},
               {"", 0},
               {"1800/1/1", 0}};
  for (const auto& c : dates) EXPECT_EQ(CsvDateOf(c.item), c.date) << c.item;

  // The result is hour and minute digits run together, with the minutes padded to two: "9時 5分"
  // gives 905 and "12時分" gives 1200. Of the 130 minutes in "10時130分" only the 30 is kept. A colon
  // form such as "9:30" gives an empty time.
  struct TimeCase {
    const char* item;
    const char* time;
  } times[] = {{"930", "930"}, {"9時30分", "930"}, {"9時 5分", "905"}, {"10時130分", "1030"},
               {"9:30", ""},   {"", ""},           {"午前", ""},       {"12時分", "1200"}};
  for (const auto& c : times) EXPECT_EQ(CsvTimeOf(c.item), c.time) << c.item;
}

TEST(CsvMapping, SpaceCyclesThroughTheTargetsNoOtherRowHolds) {
  DefinitionTable defs;
  for (const char* line : {"idno,番号,,0,0,0,0,0", "timeline,日付,,1,0,1,1,1", "koumoku1,件名,,1,1,1,1,1",
                           "select1,分類1,,1,0,1,1,0", "memo,メモ,,0,1,1,1,0"}) {
    defs.push_back(DefinitionOf(line));
  }
  std::vector<CsvTarget> targets = CsvTargetsOf(defs);
  // Five definitions go in and three targets come out: idno and memo are not offered.
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[0].caption, "日付");
  std::vector<std::string> mapping{"", "koumoku1"};
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    // The result goes back into the mapping because the next step starts from the row's current
    // target. koumoku1 is skipped since row 1 holds it, and after select1 comes the empty choice
    // before the cycle restarts.
    mapping[0] = NextTarget(targets, mapping, 0);
    seen.push_back(mapping[0]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"timeline", "select1", "", "timeline"}));
}

class CsvImportTest : public test::TransferTest {
 protected:
  std::vector<CsvRecord> Records(const std::string& text) { return ParseCsv(text); }
  // time1 stays a Value so that a test can tell NULL from a number.
  struct Row {
    std::int64_t timeline;
    Value time1;
    std::string koumoku1, koumoku2;
    std::int64_t select1;
  };
  // Reads the entries in idNo order, which the tests match against the order of the records. The
  // fallbacks -1 and "?" are values no test expects, so a missing field cannot pass for a stored 0
  // or an empty text.
  std::vector<Row> Entries(Connection& c) {
    std::vector<Row> out;
    Rows rows = c.Select("SELECT * FROM YoteiTable ORDER BY idNo");
    for (rows.First(); !rows.Eof(); rows.Next()) {
      out.push_back({VariantInt(rows.Field("timeline"), -1), rows.Field("time1"),
                     VariantText(rows.Field("koumoku1"), "?"), VariantText(rows.Field("koumoku2"), "?"),
                     VariantInt(rows.Field("select1"), -1)});
    }
    return out;
  }
};

TEST_F(CsvImportTest, ChecksRefuseBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> mapping;
    CsvImportCheck::Fault fault;
    const char* message;
  } cases[] = {
      {"nothing mapped", "a,b\r\n", {"", ""}, CsvImportCheck::Fault::NothingMapped, "取り込み選択が１件もありません"},
      {"a short line",
       "a,b\r\nc,d\r\n\"e\r\nf\"\r\n",
       {"koumoku1", ""},
       CsvImportCheck::Fault::ShortLine,
       "CSV書式エラー行:3目付近を\n修正して下さい"},
      {"a time of no day",
       "1,930\r\n2,9時60分\r\n",
       {"koumoku1", "time1"},
       CsvImportCheck::Fault::BadTime,
       "CSV時刻エラー行:2目付近を\n修正して下さい"},
      {"a time past the day",
       "1,2400\r\n",
       {"koumoku1", "time1"},
       CsvImportCheck::Fault::BadTime,
       "CSV時刻エラー行:1目付近を\n修正して下さい"},
  };
  for (const auto& c : cases) {
    auto records = Records(c.text);
    CsvImportCheck check = CheckCsvImport(records, c.mapping, false, &store.M1db());
    EXPECT_EQ(check.fault, c.fault) << c.name;
    EXPECT_EQ(check.message, c.message) << c.name;
    // The import refuses the same input by itself, so a caller that skips the check cannot write a
    // faulty file.
    EXPECT_THROW(ImportCsv(store.M1db(), records, c.mapping, false, 20261219), TesmaError) << c.name;
  }
  // The cases share one store, so a single count at the end covers all the refused imports.
  EXPECT_EQ(EntryCount(), 0);
}

TEST_F(CsvImportTest, ChoicesMatchExistingTextsByIdAndNewOnesFollow) {
  // A gap in the ids: a matched text stores its own id, a new one the id it is given.
  AddChoice(1, 1, "仕事");
  AddChoice(1, 3, "私用");
  auto records = Records("件名,分類\r\nA,私用\r\nB,旅行\r\nC,登録なし\r\nD,\r\nE,旅行\r\nF,仕事\r\nG,家族\r\n");
  std::vector<std::string> mapping{"koumoku1", "select1"};
  CsvImportCheck check = CheckCsvImport(records, mapping, true, &store.M1db());
  // 旅行 occurs twice but is listed once, in order of first appearance. 登録なし and the empty item mean
  // no choice and add nothing.
  EXPECT_EQ(check.newChoices[0], (std::vector<std::string>{"旅行", "家族"}));
  EXPECT_EQ(check.entryCount, 7u);
  EXPECT_EQ(ImportCsv(store.M1db(), records, mapping, true, 20261219), 7u);
  std::vector<std::int64_t> stored;
  for (const auto& r : Entries(store.M1db())) stored.push_back(r.select1);
  // New ids continue after the highest one, 3, and leave the gap at 2 open: 旅行 gets 4 and 家族 gets
  // 5. Entries C and D store 0.
  EXPECT_EQ(stored, (std::vector<std::int64_t>{3, 4, 0, 0, 4, 1, 5}));
  EXPECT_EQ(ChoiceRows(1), (std::vector<std::string>{"1:仕事", "3:私用", "4:旅行", "5:家族"}));
}

TEST_F(CsvImportTest, UnmappedFieldsStayEmptyAndAnUnreadableDateGivesToday) {
  auto records = Records("x,2007/4/1,930\r\ny,いつか,\r\n");
  ASSERT_EQ(ImportCsv(store.M1db(), records, {"", "timeline", "time1"}, false, 20261219), 2u);
  auto rows = Entries(store.M1db());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].timeline, 20070401);
  EXPECT_EQ(rows[0].time1, Value(930));
  EXPECT_EQ(rows[0].koumoku1, "");
  EXPECT_EQ(rows[1].timeline, 20261219);
  // An empty time item is stored as NULL, not as 0.
  EXPECT_TRUE(rows[1].time1.IsNull());
  // Fields outside the mapping still get a number where one belongs: DelChk and select2 hold 0,
  // not NULL.
  Rows raw = store.M1db().Select("SELECT DelChk,Memo,select2 FROM YoteiTable");
  EXPECT_EQ(raw.Field("DelChk"), Value(0));
  EXPECT_EQ(raw.Field("select2"), Value(0));
}

TEST_F(CsvImportTest, TextsTooLongAreCutAtAWholeShiftJisCharacter) {
  // 249 single bytes and then a double-byte character: 251 bytes, one too many for the column.
  std::string item = std::string(249, 'a') + "漢";
  // The same edge for a choice text: 29 single bytes and a double-byte character make 31, and only
  // the 29 remain.
  std::string choice = std::string(29, 'b') + "字";
  ImportCsv(store.M1db(), Records(item + "," + choice + "\r\n"), {"koumoku1", "select1"}, false, 20261219);
  EXPECT_EQ(Entries(store.M1db())[0].koumoku1, std::string(249, 'a'));
  EXPECT_EQ(ChoiceRows(1), (std::vector<std::string>{"1:" + std::string(29, 'b')}));
}

TEST_F(CsvImportTest, AFailureRollsBackEveryEntryAndSaysSo) {
  AddChoice(1, 1, "仕事");
  // The choice table refuses the new choice: the entries are already in when its append fails.
  auto records = Records("A,新しい分類\r\nB,仕事\r\n");
  CsvImportCheck check = CheckCsvImport(records, {"koumoku1", "select1"}, false, &store.M1db());
  ASSERT_EQ(check.newChoices[0].size(), 1u);
  // The trigger is created after the check, which has already counted the new choice. RAISE(ABORT)
  // undoes only the failing statement and leaves the transaction open, so the entries vanish only
  // if ImportCsv rolls back itself.
  store.M1db().Execute(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON SelectTable BEGIN SELECT RAISE(ABORT,'書けません'); END");
  try {
    ImportCsv(store.M1db(), records, {"koumoku1", "select1"}, false, 20261219);
    FAIL() << "no error";
  } catch (const TesmaError& e) {
    // Compares only the start of the message, leaving room for details of the cause after it.
    EXPECT_EQ(std::string(e.what()).rfind("取り込みに失敗したため、何も取り込んでいません。", 0), 0u) << e.what();
  }
  EXPECT_EQ(EntryCount(), 0);
  EXPECT_FALSE(store.M1db().InTransaction());
  EXPECT_EQ(ChoiceRows(1), (std::vector<std::string>{"1:仕事"}));
}

TEST_F(CsvImportTest, AnExportedCsvComesBackWithItsDatesTimesChoicesAndOddTexts) {
  AddChoice(1, 1, "仕事");
  AddChoice(1, 2, "私用");
  std::vector<std::int32_t> ids;
  const std::string odd = "a, \"quoted\"\r\nnext line";
  ids.push_back(Add(20240105, "朝会", Value(930), 2, "", odd));
  ids.push_back(Add(20241231, "大晦日", Value(5)));
  // The lists are loaded after the choices are added, because the export takes its choice texts
  // from store.Choices().
  store.LoadChoiceLists();
  auto fields = Fields({"idno", "timeline", "time1", "koumoku1", "koumoku2", "select1"});
  std::filesystem::path file =
      WriteCsvExport(program / "docs", ReadExportSet(store.M1db(), ids, false), fields, store.Choices(), 20261219);

  // From here M1db() refers to the new data set, so the two rows found later come from the import
  // alone.
  UseDataSet("新");
  auto records = ReadCsvFile(file);
  ASSERT_EQ(records.front().items.size(), fields.size());
  // idno is left unmapped, so the entries do not bring their old numbers along.
  std::vector<std::string> mapping{"", "timeline", "time1", "koumoku1", "koumoku2", "select1"};
  ASSERT_EQ(ImportCsv(store.M1db(), records, mapping, true, 20261219), 2u);
  auto rows = Entries(store.M1db());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].timeline, 20240105);
  EXPECT_EQ(rows[0].time1, Value(930));
  EXPECT_EQ(rows[0].koumoku2, odd);
  EXPECT_EQ(rows[1].timeline, 20241231);
  EXPECT_EQ(rows[1].time1, Value(5));
  // The new data set had no choices: the texts become its first ones.
  EXPECT_EQ(ChoiceRows(1), (std::vector<std::string>{"1:私用"}));
  // 私用 had id 2 in the old data set and gets 1 here: choices travel as text, not as ids. 仕事 was
  // used by no entry and does not come along.
  EXPECT_EQ(rows[0].select1, 1);
  EXPECT_EQ(rows[1].select1, 0);
}

// Covers decoding, parsing and import in one pass: the comma inside the quoted title does not
// split it, and 〜 is stored as ～. The 時刻 column is left unmapped, so its "9:30" plays no part. The
// trailing comma in the last line supplies the empty fourth item that keeps the record from being
// too short.
TEST_F(CsvImportTest, ASpreadsheetsUtf8FileWithAByteOrderMarkImports) {
  const std::string file =
      "\xEF\xBB\xBF日付,時刻,件名,メモ欄\r\n2024/3/1,9:30,\"打ち合わせ, "
      "第2回\",\"持ち物〜名刺\"\r\n2024/3/2,1015,歯医者,\r\n";
  auto records = ParseCsv(DecodeCsvBytes(file));
  std::vector<std::string> mapping{"timeline", "", "koumoku1", "koumoku2"};
  ASSERT_EQ(ImportCsv(store.M1db(), records, mapping, true, 20261219), 2u);
  auto rows = Entries(store.M1db());
  EXPECT_EQ(rows[0].timeline, 20240301);
  EXPECT_EQ(rows[0].koumoku1, "打ち合わせ, 第2回");
  EXPECT_EQ(rows[0].koumoku2, "持ち物～名刺");
  EXPECT_EQ(rows[1].koumoku1, "歯医者");
}

}  // namespace
}  // namespace tesma

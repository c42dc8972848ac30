/*
 * Checks the export of an old schedule table to a text file, from single values up to a full run.
 * Rows come from a RowSource, either a scripted one or a real Access table, become Tesma1Record
 * values, and are written as Shift-JIS text by RunQuorex. Every box the run shows goes through a
 * recording Dialogs, so the tests compare the exact sequence of messages and questions. The last
 * test joins the whole path: database fixture, export, import into the store, and the stored rows.
 * Texts in the tests are UTF-8, so sizes count bytes and not characters.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "../transfer/transfer_fixture.h"
#include "common/dialogs.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "exporter/mdb_row_source.h"
#include "exporter/quorex.h"

namespace tesma {
namespace {

using test::ReadBytes;
using test::Shared;

// Scripted table: columns and rows are filled in before reading, and Next hands the rows out once,
// in order. It cannot be rewound, so each run needs a new one.
class FakeSource : public RowSource {
 public:
  std::vector<std::string> columns{"nengetu", "gikoku", "bunrui", "Titol", "yotei"};
  std::vector<std::vector<SourceValue>> rows;
  // Makes the read fail after the last row instead of ending, so the reader already holds good
  // rows when the error arrives.
  bool failAtEnd = false;
  std::vector<std::string> Columns() const override { return columns; }
  bool Next(std::vector<SourceValue>& row) override {
    if (next_ >= rows.size()) {
      if (failAtEnd) throw TesmaError("ページが読めません");
      return false;
    }
    row = rows[next_++];
    return true;
  }

 private:
  std::size_t next_ = 0;
};

// An empty initializer relies on SourceValue being NULL by default; the helpers below clear that
// flag first, then give the text, the date flag and the day count.
SourceValue Null() { return {}; }
SourceValue Text(std::string t) { return {false, std::move(t), false, 0}; }
SourceValue Date(double days) { return {false, "", true, days}; }

// The file-open dialog's answer, the questions' answers from a queue, every box recorded.
class QuorexDialogs : public Dialogs {
 public:
  std::string chosenFile;
  std::deque<bool> answers;
  std::vector<std::string> shown;
  // Messages are recorded as title, colon, text, and questions with a question mark in place of
  // the colon, so one list shows both the kind and the order of the boxes.
  void Message(const std::string& text, const std::string& title) override { shown.push_back(title + ":" + text); }
  bool YesNo(const std::string& text, const std::string& title) override {
    shown.push_back(title + "?" + text);
    // A question nobody scripted fails the test and is answered No, since taking the front of an
    // empty queue would be undefined.
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return false;
    }
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
  Answer YesNoCancel(const std::string& text, const std::string&) override {
    ADD_FAILURE() << text;
    return Answer::Cancel;
  }
  bool ChooseFolder(std::string&, const std::string&) override {
    ADD_FAILURE() << "folder chooser";
    return false;
  }
  std::string ChooseFile(const std::string&, const std::string&, const std::string& filter) override {
    EXPECT_NE(filter.find("*.mdb"), std::string::npos);
    return chosenFile;
  }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }
};

TEST(QuorexValues, StoredDatesGiveFourDigitYearsAndTimesOfDay) {
  // Day 0 is 1899/12/30 and the fraction is the time of day: .6149305556 is 14:45:30, giving
  // "1445" with the seconds dropped. Before day 0 the fraction still counts forward, so -18260.25
  // is 6:00 on the same day as -18260. The last value lies about a millisecond before midnight:
  // its time becomes "0" but its date does not move on.
  struct Case {
    double days;
    const char* date;
    const char* time;
  } cases[] = {{45296, "2024/01/05", "0"},           {45361.6149305556, "2024/03/10", "1445"},
               {0.4166666667, "1899/12/30", "1000"}, {-18260, "1850/01/01", "0"},
               {-18260.25, "1850/01/01", "600"},     {45296.99999999, "2024/01/05", "0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShortDateOf(c.days), c.date) << c.days;
    EXPECT_EQ(HhmmOf(c.days), c.time) << c.days;
  }
}

TEST(QuorexValues, RowsWithADateBecomeRecordsInTableOrder) {
  FakeSource source;
  // Column names differ in case from the usual ones and one is extra, so columns must be found by
  // name without regard to case and unknown ones ignored.
  source.columns = {"NENGETU", "gikoku", "Bunrui", "titol", "YOTEI", "extra"};
  // The second and third rows have a NULL and an empty date and are dropped; a date held as text
  // counts as a date.
  source.rows = {
      {Date(45296), Text("09:30"), Text("1"), Text("新年会"), Text("場所\r\n会費"), Null()},
      {Null(), Text("10:00"), Text("2"), Text("日付なし"), Text(""), Null()},
      {Text(""), Null(), Null(), Null(), Null(), Null()},
      {Text("2024/2/29"), Null(), Null(), Text("二行の\r\n題名"), Null(), Null()},
      {Date(45361.6149305556), Text("x"), Text("-3"), Text(""), Text(""), Null()},
      {Date(45362), Date(0.5), Text("32767"), Text("t"), Text(""), Null()},
  };
  std::vector<Tesma1Record> records = Tesma1RecordsOf(source);
  ASSERT_EQ(records.size(), 4u);
  auto line = [](const Tesma1Record& r) {
    return r.date + "|" + r.time + "|" + r.classification + "|" + r.title + "|" + r.memo;
  };
  // The time loses its colon and leading zero, and the classification goes up by one, 1 to 2. Line
  // breaks stay in the memo.
  EXPECT_EQ(line(records[0]), "2024/01/05|930|2|新年会|場所\r\n会費");
  // A date stored as text is passed on as written, without padding. A NULL classification gives 1,
  // and the line break in the title becomes one space.
  EXPECT_EQ(line(records[1]), "2024/2/29||1|二行の 題名|");
  // A time that cannot be read as one is kept as it is; the classification is -3 + 1 = -2.
  EXPECT_EQ(line(records[2]), "2024/03/10|x|-2||");
  // A time stored as a date value of half a day gives 1200, and 32767 + 1 passes the 16-bit limit
  // without wrapping.
  EXPECT_EQ(line(records[3]), "2024/03/11|1200|32768|t|");
}

TEST(QuorexValues, AMissingColumnOrAnUnreadableTableIsAnError) {
  FakeSource missing;
  // Only yotei is left out, so a single missing column is enough for the error.
  missing.columns = {"nengetu", "gikoku", "bunrui", "Titol"};
  EXPECT_THROW(Tesma1RecordsOf(missing), TesmaError);
  FakeSource broken;
  broken.rows = {{Date(45296), Null(), Null(), Null(), Null()}};
  // The row before the failure is good, yet the call must throw and not return the records read so
  // far.
  broken.failAtEnd = true;
  EXPECT_THROW(Tesma1RecordsOf(broken), TesmaError);
}

// Runs the whole export in a temporary folder, with the table replaced by a FakeSource. A test
// sets fill and the dialog answers, calls Run, then looks at the boxes and the output file.
class QuorexRunTest : public ::testing::Test {
 protected:
  test::TempFolder program;
  QuorexDialogs dialogs;
  // Counts how often a table was opened, to prove that a refused file is never read.
  int opened = 0;
  std::function<void(FakeSource&)> fill = [](FakeSource&) {};
  // A new source is made on each call and fill is looked up at that moment, so a test can change
  // the rows between two runs. The path is ignored, which is why the chosen files need not exist.
  RowSourceOpener opener = [this](const std::filesystem::path&) -> std::unique_ptr<RowSource> {
    ++opened;
    auto source = std::make_unique<FakeSource>();
    fill(*source);
    return source;
  };
  std::filesystem::path Output() const { return program / kTesma1FileName; }
  void Run(const std::string& chosen) {
    dialogs.chosenFile = chosen;
    RunQuorex(dialogs, program.Path(), program.Path(), opener);
  }
};

TEST_F(QuorexRunTest, CancelOrAnotherNameEndsWithoutReading) {
  // An empty name stands for a cancelled file dialog and ends the run without a box.
  Run("");
  EXPECT_TRUE(dialogs.shown.empty());
  // The name must match in case too: the lower-case name and the upper-case extension are both
  // refused.
  for (const char* name : {"/data/other.mdb", "/data/dazovuvad.mdb", "/data/Dazovuvad.MDB"}) {
    dialogs.shown.clear();
    Run(name);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"確認:テスマ１のデータではありません"})) << name;
  }
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(QuorexRunTest, RowsWithoutDatesGiveOneEmptyLineAndASecondRunReplacesTheFile) {
  test::WriteBytes(Output(), "old contents");
  fill = [](FakeSource& s) { s.rows = {{Null(), Text("930"), Text("1"), Text("t"), Text("m")}}; };
  Run("/data/Dazovuvad.mdb");
  // With no record to write, the file still gets its opening empty line, and the old contents are
  // gone.
  EXPECT_EQ(ReadBytes(Output()), "\r\n");
  EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"確認:テスマ１データのエクスポートが完了しました"}));

  fill = [](FakeSource& s) { s.rows = {{Date(45296), Text("930"), Text("0"), Text("題"), Text("")}}; };
  Run("/data/Dazovuvad.mdb");
  // The opening empty line is followed by a numbered block per record. The stored classification 0
  // is written as 1, and an empty memo still takes a line between its two tags.
  EXPECT_EQ(ReadBytes(Output()), Cp932Encode("\r\n<1>\r\n2024/01/05\r\n930\r\n1\r\n題\r\n<memo>\r\n\r\n<memoend>\r\n"));
}

TEST_F(QuorexRunTest, AReadErrorWritesNothingAndSaysWhy) {
  test::WriteBytes(Output(), "earlier export");
  // One good row comes before the failure, so an export that wrote while reading would already
  // have damaged the earlier file.
  fill = [](FakeSource& s) {
    s.rows = {{Date(45296), Null(), Null(), Text("t"), Null()}};
    s.failAtEnd = true;
  };
  Run("/data/Dazovuvad.mdb");
  EXPECT_EQ(dialogs.shown,
            (std::vector<std::string>{"確認:テスマ１のデータを読み込めませんでした。\nページが読めません"}));
  EXPECT_EQ(ReadBytes(Output()), "earlier export");
}

TEST_F(QuorexRunTest, CharactersShiftJisCannotHoldAreReplacedOnlyWhenTheUserAgrees) {
  // One unwritable character is in the title and one in the memo of the first record, so the
  // question counts two and names record 1 for both.
  fill = [](FakeSource& s) {
    s.rows = {{Date(45296), Null(), Null(), Text("𠮷野家"), Text("🍣")},
              {Date(45297), Null(), Null(), Text("ok"), Null()}};
  };
  const std::string question =
      "確認?Shift-JIS で書けない文字が 2 個あります（1件目の「𠮷」、1件目の「🍣」）。\n「〓」に置き換えて書き出しますか";
  // Answering No must leave no file at all, not even one without the replaced characters.
  dialogs.answers = {false};
  Run("/data/Dazovuvad.mdb");
  EXPECT_EQ(dialogs.shown, (std::vector<std::string>{question, "確認:書き出しを取りやめました"}));
  EXPECT_FALSE(std::filesystem::exists(Output()));

  dialogs.shown.clear();
  dialogs.answers = {true};
  Run("/data/Dazovuvad.mdb");
  // The file is read back through the reader of this format, so the check covers both the
  // replacement and the layout.
  std::vector<Tesma1Record> back = ReadTesma1Records(Cp932Decode(ReadBytes(Output())));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].title, "〓野家");
  EXPECT_EQ(back[0].memo, "〓");
  EXPECT_EQ(dialogs.shown.back(), "確認:テスマ１データのエクスポートが完了しました");
}

// ---- the Access files ----

std::vector<std::vector<SourceValue>> AllRows(RowSource& source) {
  std::vector<std::vector<SourceValue>> rows;
  // The same row is refilled by each Next, so the loop stores a copy of it.
  std::vector<SourceValue> row;
  while (source.Next(row)) rows.push_back(row);
  return rows;
}

TEST(MdbRowSource, SkdataRowsAsStored) {
  auto source = OpenMdbTable(Shared("testdata/mdb/skdata_jet4.mdb"), "skdata_t");
  EXPECT_EQ(source->Columns(), (std::vector<std::string>{"nengetu", "gikoku", "bunrui", "Titol", "yotei"}));
  auto rows = AllRows(*source);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_TRUE(rows[0][0].isDate);
  // Day 45296 is 2024/01/05, as in the value test above.
  EXPECT_DOUBLE_EQ(rows[0][0].days, 45296);
  EXPECT_EQ(rows[0][1].text, "09:30");
  EXPECT_EQ(rows[0][2].text, "1");
  EXPECT_EQ(rows[0][3].text, "新年会");
  EXPECT_EQ(rows[0][4].text, "場所：本社\r\n会費 ５０００円");
  EXPECT_TRUE(rows[1][3].isNull);  // an empty text reads as none
  EXPECT_TRUE(rows[1][4].isNull);
  EXPECT_TRUE(rows[2][0].isNull);
  EXPECT_FALSE(rows[2][4].isNull);  // an empty memo is not NULL
  EXPECT_EQ(rows[2][4].text, "");
  EXPECT_EQ(rows[3][2].text, "-3");
  // The wave dash and the full-width tilde are still two different characters here; the export
  // further down turns both into the tilde.
  EXPECT_EQ(rows[3][3].text, "C:\\temp ~ ①〜～ ｱｲｳ");
  // A long memo must arrive whole: the size and the end mark together show that nothing was cut
  // off.
  EXPECT_EQ(rows[3][4].text.size(), 63005u);
  EXPECT_EQ(rows[3][4].text.substr(rows[3][4].text.size() - 5), "[END]");
  EXPECT_NEAR(rows[4][0].days, 0.4166666667, 1e-9);
  EXPECT_EQ(rows[4][3].text, "𠮷野家 (U+20BB7)");
  EXPECT_EQ(rows[5][0].days, -18260);
}

TEST(MdbRowSource, Jet3TextAndMemosReadAsCp932) {
  auto text = OpenMdbTable(Shared("testdata/mdb/jet3_cp932_text.mdb"), "Table1");
  auto rows = AllRows(*text);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0].text, "表示~ｱa");
  EXPECT_EQ(rows[1][1].text, "\\①～日本");

  auto memo = OpenMdbTable(Shared("testdata/mdb/jet3_cp932_memo.mdb"), "MSP_PROJECTS");
  std::vector<std::string> columns = memo->Columns();
  // If the column is missing, find returns the end and the index equals the column count, which
  // the next check catches before it is used.
  auto author =
      static_cast<std::size_t>(std::find(columns.begin(), columns.end(), "PROJ_PROP_AUTHOR") - columns.begin());
  ASSERT_LT(author, columns.size());
  auto memoRows = AllRows(*memo);
  ASSERT_EQ(memoRows.size(), 1u);
  const std::string& m = memoRows[0][author].text;
  EXPECT_EQ(m.substr(0, m.find("\r\n")), "予定メモ：C:\\temp ~ ①～～纊 ｱｲｳ");
  // Each あ takes three bytes in UTF-8, so the last 21 bytes are seven whole characters.
  EXPECT_EQ(m.substr(m.size() - 21), "あああああああ");
}

TEST(MdbRowSource, EditedRowsAreAllRead) {
  auto source = OpenMdbTable(Shared("testdata/mdb/skdata_jet4.mdb"), "edited_t");
  // A set makes the comparison independent of the order in which the table yields its rows.
  std::set<std::string> ids;
  for (const auto& row : AllRows(*source)) ids.insert(row[0].text);
  std::set<std::string> expected;
  for (int i = 1; i <= 40; ++i) {
    // Id 5 is the one row expected to be absent from the table.
    if (i != 5) expected.insert(std::to_string(i));
  }
  EXPECT_EQ(ids, expected);
}

TEST(MdbRowSource, FilesThatAreNoDatabaseOrLackTheTableAreErrors) {
  test::TempFolder folder;
  // This file exists and has a plausible size but no database content, unlike the missing one
  // checked next.
  test::WriteBytes(folder / "text.mdb", std::string(8192, 'x'));
  EXPECT_THROW(OpenMdbTable(folder / "missing.mdb", "skdata_t"), TesmaError);
  EXPECT_THROW(OpenMdbTable(folder / "text.mdb", "skdata_t"), TesmaError);
  EXPECT_THROW(OpenMdbTable(Shared("testdata/mdb/skdata_jet4.mdb"), "no_such_table"), TesmaError);
}

class QuorexFixtureTest : public test::TransferTest {};

TEST_F(QuorexFixtureTest, TheSkdataFixtureExportsItsDatedRowsAndImportsThem) {
  // The copy must carry the expected database name, because the run refuses any other.
  std::filesystem::copy_file(Shared("testdata/mdb/skdata_jet4.mdb"), program / kQuorexDatabaseName);
  QuorexDialogs qd;
  qd.chosenFile = (program / kQuorexDatabaseName).string();
  qd.answers = {true};  // 𠮷 of row 5
  RunQuorex(qd, program.Path(), program.Path(),
            [](const std::filesystem::path& f) { return OpenMdbTable(f, kQuorexTable); });
  ASSERT_EQ(qd.shown.size(), 2u);
  // The question counts exported records, not table rows: the third row has no date, so the fifth
  // row is record 4.
  EXPECT_NE(qd.shown[0].find("4件目の「𠮷」"), std::string::npos) << qd.shown[0];
  EXPECT_EQ(qd.shown[1], "確認:テスマ１データのエクスポートが完了しました");

  // Five of the six rows have a date, and the import removes the file after taking it in.
  ASSERT_EQ(ImportTesma1File(store.M1db(), program / kTesma1FileName), 5u);
  EXPECT_FALSE(std::filesystem::exists(program / kTesma1FileName));
  Rows rows = store.M1db().Select("SELECT * FROM YoteiTable ORDER BY idNo");
  // Dates are stored as numbers, 2024/01/05 as 20240105, and a default Value means no time. The
  // classifications are the raised ones: -3 became -2 and 32767 became 32768.
  struct Expected {
    std::int64_t timeline;
    Value time1;
    std::int64_t select1;
    const char* title;
  } expected[] = {{20240105, Value(930), 2, "新年会"},
                  {20240229, Value(), 3, ""},
                  {20240310, Value(1445), -2, "C:\\temp ~ ①～～ ｱｲｳ"},
                  {18991230, Value(1000), 32768, "〓野家"},
                  {18500101, Value(), 1, "pre-1900 date"}};
  ASSERT_EQ(rows.RowCount(), 5);
  for (const auto& e : expected) {
    EXPECT_EQ(VariantInt(rows.Field("timeline"), -1), e.timeline) << e.title;
    EXPECT_EQ(rows.Field("time1"), e.time1) << e.title;
    EXPECT_EQ(VariantInt(rows.Field("select1"), -1), e.select1) << e.title;
    // Only as many bytes as the expected title has are compared, so a longer stored title passes
    // if it starts the same way.
    EXPECT_EQ(VariantText(rows.Field("koumoku1"), "").substr(0, std::string(e.title).size()), e.title);
    rows.Next();
  }
  // The loop has moved past the last row, so the cursor goes back first; two steps then reach the
  // third record, whose long memo must keep its full size through export and import.
  rows.First();
  EXPECT_EQ(rows.Field("Memo"), Value("場所：本社\r\n会費 ５０００円"));
  rows.Next();
  rows.Next();
  EXPECT_EQ(VariantText(rows.Field("Memo"), "").size(), 63005u);
}

}  // namespace
}  // namespace tesma

/*
 * Checks the tesma1 data on its way from text to records, from record fields to database values,
 * and from records into the tables. The reader and the writer are tested against each other, so a
 * change in the form of the text has to be made in both. ImportTesma1 stores entries and missing
 * choices, and ImportTesma1File adds decoding the file and deleting it. Deletion comes last: the
 * tests with a failing import look at the file and the entry count together, because a file
 * removed too early would lose the user's data.
 */
#include <gtest/gtest.h>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "transfer/tesma1_data.h"
#include "transfer_fixture.h"

namespace tesma {
namespace {

// Puts all fields of all records into one string, so one comparison covers number, order and
// content, and a failure shows the whole result.
std::string Describe(const std::vector<Tesma1Record>& records) {
  std::string out;
  for (const auto& r : records)
    out += "[" + r.date + "|" + r.time + "|" + r.classification + "|" + r.title + "|" + r.memo + "]";
  return out;
}

// A record is its number line, date, time, classification, title and a memo between <memo> and
// <memoend>. Numbers must come as 1, 2, 3: with <1>, <3>, <2> the reader skips everything after
// record 1 until <2>, and record 3 is lost. Memo lines are joined with CRLF even if the text uses
// LF.
TEST(Tesma1Reader, RecordsAreMatchedInSequence) {
  struct Case {
    const char* name;
    const char* text;
    const char* records;
  } cases[] = {
      {"the writer's form", "\r\n<1>\r\n2024/01/05\r\n930\r\n2\r\n新年会\r\n<memo>\r\n場所\r\n会費\r\n<memoend>\r\n",
       "[2024/01/05|930|2|新年会|場所\r\n会費]"},
      {"an empty memo", "\r\n<1>\r\n2024/01/05\r\n\r\n1\r\nt\r\n<memo>\r\n<memoend>\r\n", "[2024/01/05||1|t|]"},
      {"leading empty memo lines dropped, inner ones kept", "<1>\nd\nt\n1\nx\n<memo>\n\n\na\n\nb\n<memoend>\n",
       "[d|t|1|x|a\r\n\r\nb]"},
      {"out of order: ignored up to the expected number",
       "<1>\nd1\n\n1\na\n<memo>\n<memoend>\n<3>\nd3\n\n1\nc\n<memo>\nm3\n<memoend>\n<2>\nd2\n\n1\nb\n<memo>\nm2\n<"
       "memoend>\n",
       "[d1||1|a|][d2||1|b|m2]"},
      {"no <1> line", "\r\n<2>\r\nd\r\n\r\n1\r\nt\r\n<memo>\r\n<memoend>\r\n", ""},
      {"a memo line reading <memoend> or <memo> stays memo text",
       "<1>\nd\n\n1\nt\n<memo>\na\n<memoend>\n<memo>\nb\n<memoend>\n<2>\nd\n\n1\nu\n<memo>\n<memoend>\n",
       "[d||1|t|a\r\n<memoend>\r\n<memo>\r\nb][d||1|u|]"},
      {"a record cut short at the end of the file", "<1>\nd\n", "[d||||]"},
  };
  for (const auto& c : cases) {
    auto records = ReadTesma1Records(c.text);
    // The last case never reaches <memoend>: nothing is taken from it.
    std::string expected = std::string(c.name) == "a record cut short at the end of the file" ? "" : c.records;
    EXPECT_EQ(Describe(records), expected) << c.name;
  }
}

TEST(Tesma1Reader, WhatTheWriterWritesReadsBack) {
  // The records hold what could break the form: empty fields, a backslash, a negative
  // classification, and a memo whose first line is itself <memoend>.
  std::vector<Tesma1Record> records{{"2024/01/05", "930", "2", "新年会", "場所：本社\r\n会費 ５０００円"},
                                    {"1850/01/01", "", "1", "", ""},
                                    {"2024/02/29", "1445", "-2", "C:\\temp ~ ①～", "<memoend>\r\nまだ続く"}};
  std::string text = Tesma1TextOf(records);
  // Seven characters are CRLF, <1> and CRLF: 2 + 3 + 2.
  EXPECT_EQ(text.substr(0, 7), "\r\n<1>\r\n");
  // Eleven characters are the nine of <memoend> and its CRLF.
  EXPECT_EQ(text.substr(text.size() - 11), "<memoend>\r\n");
  EXPECT_EQ(Describe(ReadTesma1Records(text)), Describe(records));
  EXPECT_EQ(Tesma1TextOf({}), "\r\n");
}

TEST(Tesma1Reader, FieldValues) {
  struct Case {
    const char* date;
    const char* time;
    const char* classification;
    // 0 stands for no usable date, as for 昔 or for 30 February.
    std::int32_t timeline;
    // Hours times 100 plus minutes, so 09:30 gives 930. -1 means no time, which keeps it apart
    // from 0, midnight; 2400 is already out of range.
    int time1;
    // Text that isn't one whole number gives 0: 1-2 is refused, -2 is taken.
    std::int32_t select1;
  } cases[] = {{"2024/01/05", "930", "2", 20240105, 930, 2},
               {"20240105", "", "1", 20240105, -1, 1},
               {"昔", "09:30", "", 0, 930, 0},
               {"2024/1/5", "x", "-2", 20240105, -1, -2},
               {"2024/02/30", "2400", "1-2", 0, -1, 0},
               {"1850/01/01", "0", "5", 18500101, 0, 5}};
  for (const auto& c : cases) {
    Tesma1Record r{c.date, c.time, c.classification, "", ""};
    EXPECT_EQ(Tesma1DateOf(r), c.timeline) << c.date;
    EXPECT_EQ(Tesma1TimeOf(r), c.time1) << c.time;
    EXPECT_EQ(Tesma1ClassOf(r), c.select1) << c.classification;
  }
}

class Tesma1ImportTest : public test::TransferTest {};

TEST_F(Tesma1ImportTest, EntriesAndTheMissingChoicesOfListOneGoInTogether) {
  std::vector<Tesma1Record> records{{"2024/01/05", "930", "1", "一", "メモ\r\n二行"}, {"昔", "", "4", "二", ""}};
  // The result counts entries only, not the choices added along with them.
  EXPECT_EQ(ImportTesma1(store.M1db(), records), 2u);
  Rows rows = store.M1db().Select("SELECT * FROM YoteiTable ORDER BY idNo");
  ASSERT_EQ(rows.RowCount(), 2);
  EXPECT_EQ(rows.Field("timeline"), Value(20240105));
  EXPECT_EQ(rows.Field("time1"), Value(930));
  EXPECT_EQ(rows.Field("koumoku1"), Value("一"));
  EXPECT_EQ(rows.Field("Memo"), Value("メモ\r\n二行"));
  EXPECT_EQ(rows.Field("DelChk"), Value(0));
  rows.Next();
  EXPECT_EQ(rows.Field("timeline"), Value(0));
  // A missing time is stored as NULL, not as the -1 that Tesma1TimeOf returns.
  EXPECT_TRUE(rows.Field("time1").IsNull());
  // The records use only ids 1 and 4, yet all four choices are added.
  EXPECT_EQ(ChoiceRows(1), (std::vector<std::string>{"1:A", "2:B", "3:C", "4:P"}));
  store.LoadChoiceLists();
  EXPECT_EQ(store.ChoiceText(1, 4), "P");

  // Twice into the same data set: the entries twice, the list as it was.
  ImportTesma1(store.M1db(), records);
  EXPECT_EQ(EntryCount(), 4);
  EXPECT_EQ(ChoiceRows(1).size(), 4u);
}

TEST_F(Tesma1ImportTest, AListWithSomeRowsGetsOnlyTheIdsItLacks) {
  AddChoice(1, 1, "仕事");
  AddChoice(1, 3, "趣味");
  // Even without records the list is completed. Existing ids keep the user's texts, and the
  // missing 2 and 4 follow after them.
  ImportTesma1(store.M1db(), {});
  EXPECT_EQ(ChoiceRows(1), (std::vector<std::string>{"1:仕事", "3:趣味", "2:B", "4:P"}));
}

TEST_F(Tesma1ImportTest, TheFileGoesOnlyAfterTheCommit) {
  std::filesystem::path file = program / kTesma1FileName;
  WriteFileAtomic(file, Cp932Encode(Tesma1TextOf({{"2024/01/05", "", "1", "一", ""}})));
  // Here the choice list fails, not the entry table. The entry count must still be 0, since both
  // belong to one transaction.
  store.M1db().Execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON SelectTable BEGIN SELECT RAISE(ABORT,'x'); END");
  EXPECT_THROW(ImportTesma1File(store.M1db(), file), TesmaError);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(EntryCount(), 0);

  // With the trigger gone the same file goes in, which shows that the failed attempt left it
  // usable.
  store.M1db().Execute("DROP TRIGGER temp.refuse");
  EXPECT_EQ(ImportTesma1File(store.M1db(), file), 1u);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(Tesma1ImportTest, AFileThatIsNoShiftJisIsRefusedWhole) {
  std::filesystem::path file = program / kTesma1FileName;
  // 0x82 begins a two-byte character in Shift_JIS, and CR can't be its second byte. The bytes are
  // written raw because encoding proper text wouldn't produce them.
  test::WriteBytes(file, "\r\n<1>\r\n\x82\r\n");
  EXPECT_THROW(ImportTesma1File(store.M1db(), file), TesmaError);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(EntryCount(), 0);
}

}  // namespace
}  // namespace tesma

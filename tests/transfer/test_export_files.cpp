/*
 * Turns entries into text and CSV files and checks the result from single values up to whole
 * files. The export tests add rows to a data set, let ReadExportSet pick and sort them, and pass
 * them with a field list and the choice lists to WriteTextExport or WriteCsvExport, which return
 * the path they wrote. Both put their output into a numbered folder that is new for each export.
 * File contents are compared in code page 932, either decoded or as raw bytes.
 */
#include <gtest/gtest.h>

#include "common/ini.h"
#include "common/paths.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "transfer/export_files.h"
#include "transfer_fixture.h"

namespace tesma {
namespace {

using test::ReadBytes;

TEST(ExportValues, DatesTimesAndChoicesAsTheFilesHoldThem) {
  // A stored time is hour times 100 plus minute without leading zeros, so 905 is 9:05 and its
  // minute is padded with a space. Hour 24, minute 60, five digits and a negative number all give
  // an empty text.
  struct Case {
    const char* stored;
    const char* text;
  } times[] = {{"930", "9時30分"}, {"905", "9時 5分"}, {"0", "0時 0分"}, {"2359", "23時59分"}, {"", ""}, {"2400", ""},
               {"960", ""},        {"12345", ""},      {"-5", ""}};
  for (const auto& c : times) EXPECT_EQ(ExportTimeText(c.stored), c.text) << c.stored;

  // One-digit months and days are padded with a space, and the weekday is worked out from the
  // date. Zero or a number with seven digits leaves just the frame without figures.
  EXPECT_EQ(ExportDateText(20240105), "2024年 1月 5日 (金)");
  EXPECT_EQ(ExportDateText(20241231), "2024年12月31日 (火)");
  EXPECT_EQ(ExportDateText(0), "年月日 ()");
  EXPECT_EQ(ExportDateText(2024010), "年月日 ()");

  // The lists stay empty. A selection of 0 still reads 登録なし, while the 3 in select2 finds nothing
  // and gives an empty text. Field names count from 1 and the array from 0, so koumoku[9] is
  // koumoku10.
  ChoiceLists choices;
  ItiranType e;
  e.idNo = 17;
  e.time2 = "1715";
  e.koumoku[9] = "十番目";
  e.URL = "https://example.jp/";
  e.Memo = "一行目\r\n二行目";
  e.select = {0, 3, 0};
  EXPECT_EQ(ExportValue("idno", e, choices), "17");
  EXPECT_EQ(ExportValue("time2", e, choices), "17時15分");
  EXPECT_EQ(ExportValue("time1", e, choices), "");
  EXPECT_EQ(ExportValue("koumoku10", e, choices), "十番目");
  EXPECT_EQ(ExportValue("url", e, choices), "https://example.jp/");
  EXPECT_EQ(ExportValue("memo", e, choices), "一行目\r\n二行目");
  EXPECT_EQ(ExportValue("select1", e, choices), "登録なし");
  EXPECT_EQ(ExportValue("select2", e, choices), "");  // no such choice
}

TEST(ExportValues, PeriodNameIsOneDateOrTheSpan) {
  auto at = [](std::vector<std::int32_t> dates) {
    std::vector<ItiranType> entries;
    for (auto d : dates) {
      ItiranType e;
      e.timeline = d;
      entries.push_back(e);
    }
    return PeriodName(entries);
  };
  EXPECT_EQ(at({20240105, 20240105}), "20240105");
  // The dates are out of order on purpose: the name needs the earliest and the latest, not the
  // first and the last entry.
  EXPECT_EQ(at({20240301, 20231231, 20240105}), "20231231～20240301");
}

TEST(ExportValues, CsvItemsDoubleTheQuotesInside) {
  // Each item is quoted, even an empty one. That is why commas and line ends can stay inside
  // unchanged and only the quotes need doubling.
  EXPECT_EQ(CsvItem("plain"), "\"plain\"");
  EXPECT_EQ(CsvItem("say \"hi\", then\r\nleave"), "\"say \"\"hi\"\", then\r\nleave\"");
  EXPECT_EQ(CsvItem(""), "\"\"");
}

TEST(ExportFolder, AnEmptySettingBecomesTheDocumentsFolderAndIsStored) {
  test::TempFolder program;
  const std::filesystem::path ini = program / "Haset.ini";
  const std::string documents = Paths::DocumentsFolder().string();
  // The ini file has no setting yet. This call has to write the folder as well as return it, which
  // the next line reads back.
  EXPECT_EQ(ExportFolderSetting(ini), documents);
  EXPECT_EQ(ReadSetting(ini, haset::kExportFolder), documents);
  WriteSetting(ini, haset::kExportFolder, "/srv/共有");
  EXPECT_EQ(ExportFolderSetting(ini), "/srv/共有");
  EXPECT_EQ(ExportFolderOf("/srv/共有"), std::filesystem::path("/srv/共有/TESMA2TEXT"));
}

class NumberedFolderTest : public ::testing::Test {
 protected:
  test::TempFolder root;
};

TEST_F(NumberedFolderTest, EachExportTakesTheNextFreeNumberAndNeverOverwrites) {
  EXPECT_EQ(MakeNumberedFolder(root / "CSV", "20240105").filename(), "20240105_001");
  EXPECT_EQ(MakeNumberedFolder(root / "CSV", "20240105").filename(), "20240105_002");
  // A file in the way counts as taken; a gap is filled.
  test::WriteBytes(root / "CSV" / "20240105_003", "x");
  std::filesystem::remove(root / "CSV" / "20240105_001");
  EXPECT_EQ(MakeNumberedFolder(root / "CSV", "20240105").filename(), "20240105_001");
  // Now 001 and 002 are folders and 003 is a file, so the search goes on to 004.
  EXPECT_EQ(MakeNumberedFolder(root / "CSV", "20240105").filename(), "20240105_004");
  EXPECT_EQ(ReadBytes(root / "CSV" / "20240105_003"), "x");
}

TEST_F(NumberedFolderTest, AllNineHundredNinetyNineTakenIsRefusedWithAMessage) {
  for (int n = 1; n <= 999; ++n) {
    // Padding to three digits gives the names _001 to _999, the whole range the search may use.
    std::filesystem::create_directories(root / "TEXT" / ("Renketu_20240105_" + PadNumber(n, "0", 3)));
  }
  test::WriteBytes(root / "TEXT" / "Renketu_20240105_999" / "Renketu.txt", "old");
  // Caught by hand because the text counts: the user has to learn which numbers are used up.
  try {
    MakeNumberedFolder(root / "TEXT", "Renketu_20240105");
    FAIL() << "no error";
  } catch (const TesmaError& e) {
    EXPECT_NE(std::string(e.what()).find("_001 から _999 までのフォルダがすべてあるため、書き出せません"),
              std::string::npos)
        << e.what();
  }
  // Neither reusing the last folder nor going on to a fourth digit is allowed.
  EXPECT_EQ(ReadBytes(root / "TEXT" / "Renketu_20240105_999" / "Renketu.txt"), "old");
  EXPECT_FALSE(std::filesystem::exists(root / "TEXT" / "Renketu_20240105_1000"));
}

class ExportTest : public test::TransferTest {
 protected:
  std::filesystem::path exportFolder = program / "docs" / kExportRootName;
  // Loads the lists on each call, so choices a test has just added are in them.
  ChoiceLists Choices() {
    store.LoadChoiceLists();
    return store.Choices();
  }
};

TEST_F(ExportTest, CsvOffersEveryFieldButTheMemo) {
  const DefinitionTable& defs = store.Definitions();
  // The memo is the last definition. Without it the CSV list is one shorter and ends with select3.
  ASSERT_EQ(defs.back().fieldName, "memo");
  EXPECT_EQ(ExportFieldRows(defs, false).size(), defs.size());
  ExportFields csv = ExportFieldRows(defs, true);
  ASSERT_EQ(csv.size(), defs.size() - 1);
  EXPECT_EQ(csv.back().fieldName, "select3");
}

TEST_F(ExportTest, ExportSetIsTheMarkedLiveEntriesInDateOrder) {
  std::int32_t late = Add(20240301, "後");
  std::int32_t early1 = Add(20240105, "前1");
  std::int32_t deleted = Add(20240101, "ゴミ箱");
  std::int32_t early2 = Add(20240105, "前2");
  Add(20240102, "選ばれていない");
  store.M1db().Execute("UPDATE YoteiTable SET TyusyutuChk=1 WHERE idNo=?", {Value(late)});
  store.M1db().Execute("UPDATE YoteiTable SET DelChk=1 WHERE idNo=?", {Value(deleted)});
  // Neither in date order nor in the order they were added, so the sorting has to come from
  // ReadExportSet. Entries of the same date keep the order they were added in, 前1 before 前2.
  std::vector<std::int32_t> marked{late, early2, deleted, early1};

  auto titles = [](const std::vector<ItiranType>& entries) {
    std::vector<std::string> t;
    for (const auto& e : entries) t.push_back(e.koumoku[0]);
    return t;
  };
  EXPECT_EQ(titles(ReadExportSet(store.M1db(), marked, false)), (std::vector<std::string>{"前1", "前2", "後"}));
  // The last argument narrows the set to entries with TyusyutuChk set, here just the late one. The
  // entry with DelChk is left out either way.
  EXPECT_EQ(titles(ReadExportSet(store.M1db(), marked, true)), (std::vector<std::string>{"後"}));
}

TEST_F(ExportTest, KobetuWritesAFileAnEntryWithMemoFramedAndNumbersWideEnough) {
  AddChoice(1, 1, "仕事");
  std::vector<std::int32_t> ids;
  // One transaction around the 1500 inserts; otherwise SQLite would commit each of them
  // separately, which is slow.
  Transaction adding(store.M1db());
  for (int i = 0; i < 1500; ++i) {
    // The first 1000 entries fall on the 5th and the other 500 on the 6th.
    ids.push_back(Add(20240105 + (i >= 1000 ? 1 : 0), "会議 " + std::to_string(i), Value(930), 1,
                      i == 0 ? "持ち物\r\n名刺" : ""));
  }
  adding.Commit();
  std::vector<ItiranType> entries = ReadExportSet(store.M1db(), ids, false);
  auto fields = Fields({"timeline", "time1", "koumoku1", "select1", "memo"});
  std::filesystem::path folder = WriteTextExport(exportFolder, entries, fields, Choices(), TextMethod::Kobetu);
  EXPECT_EQ(folder, exportFolder / "TEXT" / "Kobetu_20240105～20240106_001");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1500);
  // The number runs on across dates and does not start again at the 6th. With 1500 files it takes
  // four digits, so the names still sort in order.
  EXPECT_TRUE(std::filesystem::exists(folder / "20240106_1500.txt"));
  EXPECT_EQ(Cp932Decode(ReadBytes(folder / "20240105_0001.txt")),
            "日付 : 2024年 1月 5日 (金)\r\n開始時刻 : 9時30分\r\n件名 : 会議 0\r\n分類1 : 仕事\r\n"
            "*** メモ ***\r\n持ち物\r\n名刺\r\n\r\n");
  // An empty memo still has its line between the frame and the empty line.
  EXPECT_NE(Cp932Decode(ReadBytes(folder / "20240105_0002.txt")).find("*** メモ ***\r\n\r\n\r\n"), std::string::npos);
  // The same entries again go to the next folder; the first stays as it was.
  EXPECT_EQ(WriteTextExport(exportFolder, entries, fields, Choices(), TextMethod::Kobetu).filename(),
            "Kobetu_20240105～20240106_002");
  // The files were written beside and moved in whole: nothing else is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(exportFolder / "TEXT"), {}), 2);
}

TEST_F(ExportTest, OneEntryGetsThreeDigitNumbersAndRenketuSeparatesEntriesByAnEmptyLine) {
  std::vector<std::int32_t> ids{Add(20240105, "一")};
  // The names are given title first, yet the files have the time first: they follow the order of
  // the definitions.
  auto fields = Fields({"koumoku1", "time1"});
  std::filesystem::path one =
      WriteTextExport(exportFolder, ReadExportSet(store.M1db(), ids, false), fields, Choices(), TextMethod::Kobetu);
  // A field without a value keeps its line with the caption and nothing after it.
  EXPECT_EQ(Cp932Decode(ReadBytes(one / "20240105_001.txt")), "開始時刻 : \r\n件名 : 一\r\n");

  // Added later but dated earlier, so it must come first in the joined file. The empty line stands
  // between entries, not after the last.
  ids.push_back(Add(20240103, "二"));
  std::filesystem::path joined =
      WriteTextExport(exportFolder, ReadExportSet(store.M1db(), ids, false), fields, Choices(), TextMethod::Renketu);
  EXPECT_EQ(joined.filename(), "Renketu_20240103～20240105_001");
  EXPECT_EQ(Cp932Decode(ReadBytes(joined / "Renketu.txt")),
            "開始時刻 : \r\n件名 : 二\r\n\r\n開始時刻 : \r\n件名 : 一\r\n");
}

TEST_F(ExportTest, CsvHasTheHeaderAndQuotedItemsInShiftJis) {
  AddChoice(1, 2, "私用");
  std::vector<std::int32_t> ids{Add(20240105, "say \"hi\", ok", Value(905), 2)};
  std::filesystem::path file =
      WriteCsvExport(exportFolder, ReadExportSet(store.M1db(), ids, false),
                     Fields({"idno", "timeline", "time1", "koumoku1", "select1"}), Choices(), 20261219);
  // The folder is named after the dates of the entries, the file after the day passed as the last
  // argument.
  EXPECT_EQ(file, exportFolder / "CSV" / "20240105_001" / "20261219.csv");
  EXPECT_EQ(ReadBytes(file),
            Cp932Encode("\"番号\",\"日付\",\"開始時刻\",\"件名\",\"分類1\"\r\n\"" + std::to_string(ids[0]) +
                        "\",\"2024年 1月 5日 (金)\",\"9時 5分\",\"say \"\"hi\"\", ok\",\"私用\"\r\n"));
}

TEST_F(ExportTest, ACharacterShiftJisCannotHoldStopsTheExportBeforeAnyFolderIsMade) {
  // The first character of this title is not in code page 932. Replacing it silently would lose
  // part of the name, so the export has to fail.
  std::vector<std::int32_t> ids{Add(20240105, "𠮷野家")};
  auto entries = ReadExportSet(store.M1db(), ids, false);
  auto fields = Fields({"koumoku1"});
  for (auto method : {TextMethod::Kobetu, TextMethod::Renketu}) {
    EXPECT_THROW(WriteTextExport(exportFolder, entries, fields, Choices(), method), TesmaError);
  }
  EXPECT_THROW(WriteCsvExport(exportFolder, entries, fields, Choices(), 20261219), TesmaError);
  // The texts must be encoded before a folder is made; otherwise a failed export would use up a
  // number and leave an empty folder.
  EXPECT_FALSE(std::filesystem::exists(exportFolder / "TEXT" / "Kobetu_20240105_001"));
  EXPECT_FALSE(std::filesystem::exists(exportFolder / "CSV" / "20240105_001"));
}

}  // namespace
}  // namespace tesma

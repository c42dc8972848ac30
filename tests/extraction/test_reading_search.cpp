// Finding entries by the readings of their texts, over a real data set with MeCab's readings: which
// conditions find which entries, and that the readings follow every change of an entry.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../store/store_fixture.h"
#include "common/mecab_reading.h"
#include "common/text.h"
#include "extraction/extraction_run.h"
#include "store/entry_record.h"
#include "store/reading_table.h"

namespace tesma {
namespace {

using Ids = std::set<std::int64_t>;

class ReadingSearchTest : public test::StoreTest {
 protected:
  void SetUp() override {
    mecab = LoadMecabReading();
    if (!mecab) GTEST_SKIP() << "MeCab is not installed";
    UseDataSet("仕事");
  }

  // Stores an entry as the entry window does; returns its id.
  std::int64_t Post(ItiranType entry) {
    ScopedTable table(store.Table(), kYoteiTable);
    PostEntry(*table, entry);
    return VariantInt(table->Field("idNo"), 0);
  }
  static ItiranType Entry(std::string first, std::string memo = "") {
    ItiranType e;
    e.timeline = 20261219;
    e.koumoku[0] = std::move(first);
    e.Memo = std::move(memo);
    return e;
  }

  Ids Find(const std::string& field, const std::string& condition, bool byReading = true,
           ReadingSource* source = nullptr) {
    const ExtractionResult result =
        ExtractionRun({{field, condition, ""}}, ExtractionMethod::AllMatch, 2026, {byReading, source}).Run(store);
    EXPECT_EQ(result.outcome, ExtractionResult::Outcome::Marked) << result.message;
    Ids ids;
    const Rows rows = store.M1db().Select("SELECT idNo FROM YoteiTable WHERE TyusyutuChk=1");
    for (int r = 0; r < rows.RowCount(); ++r) ids.insert(VariantInt(rows.At(r, 0), 0));
    return ids;
  }

  std::string StoredReading(std::int64_t id, const char* column = "Yomi1") {
    const Rows rows = store.M1db().Select(std::string("SELECT ") + column + " FROM YomiTable WHERE YomiId=?", {id});
    return rows.RowCount() == 0 ? "<none>" : VariantText(rows.At(0, 0), "");
  }

  std::unique_ptr<ReadingSource> mecab;
};

TEST_F(ReadingSearchTest, KanaAndRomajiConditionsFindTheKanjiTheyRead) {
  CreateReadingTableIfMissing(store.M1db());
  store.M1db().SetReadingSource(mecab.get());
  const auto meeting = Post(Entry("打ち合わせ 10時"));
  const auto room = Post(Entry("第二会議室"));
  const auto ascii = Post(Entry("kaigi のメモ"));
  const auto pdf = Post(Entry("PDF資料"));
  const auto memo = Post(Entry("予定", "午後から打ち合わせ"));
  const auto lateMemo = Post(Entry("予定", std::string(250, 'x') + "打ち合わせ"));
  Post(Entry("会社"));

  struct Case {
    const char* field;
    const char* condition;
    Ids found;
  };
  const Case cases[] = {
      {"koumoku1", "うちあわせ", {meeting}},
      {"koumoku1", "uchiawase", {meeting}},
      {"koumoku1", "utiawase", {meeting}},
      {"koumoku1", "ウチアワセ", {meeting}},
      {"koumoku1", "ｳﾁｱﾜｾ", {meeting}},
      {"koumoku1", "kaigi", {room, ascii}},
      {"koumoku1", "^dainikaigi", {room}},
      {"koumoku1", "siryou|shiryou", {pdf}},
      // A romaji condition that spells no kana is text: it finds what is written, and no reading.
      {"koumoku1", "pdf", {pdf}},
      // A kanji condition is text only.
      {"koumoku1", "会議", {room}},
      // The memo's reading is taken from its first 250 bytes.
      {"memo", "uchiawase", {memo}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.field, c.condition), c.found) << c.condition;
  // Without the mode the conditions are text only.
  EXPECT_EQ(Find("koumoku1", "uchiawase", false), Ids{});
  EXPECT_EQ(Find("koumoku1", "kaigi", false), Ids{ascii});
  EXPECT_EQ(Find("memo", "打ち合わせ", false), (Ids{memo, lateMemo}));
}

TEST_F(ReadingSearchTest, ReadingsFollowACorrectedEntryInTheSameWrite) {
  CreateReadingTableIfMissing(store.M1db());
  store.M1db().SetReadingSource(mecab.get());
  ItiranType entry = Entry("会議");
  entry.idNo = static_cast<std::int32_t>(Post(entry));
  EXPECT_EQ(StoredReading(entry.idNo), "カイギ");
  entry.koumoku[0] = "打ち合わせ";
  Post(entry);
  EXPECT_EQ(StoredReading(entry.idNo), "ウチアワセ");
  EXPECT_EQ(Find("koumoku1", "kaigi"), Ids{});
  EXPECT_EQ(Find("koumoku1", "uchiawase"), Ids{entry.idNo});
  EXPECT_TRUE(EntriesWithoutReadings(store.M1db()).empty());

  // The memo written from the result list's editor is read again with it.
  store.WriteMemo(entry.idNo, "午後から会議");
  EXPECT_EQ(StoredReading(entry.idNo, "YomiMemo"), "ゴゴカラカイギ");
  EXPECT_EQ(Find("memo", "kaigi"), Ids{entry.idNo});

  // A write that fails leaves neither the row nor its reading.
  ItiranType tooLong = entry;
  tooLong.idNo = 0;
  const std::string schema = store.M1db().Resolve(kYomiTable).second;
  store.M1db().Execute("CREATE TRIGGER \"" + schema +
                       "\".refuse BEFORE INSERT ON YomiTable BEGIN SELECT RAISE(ABORT,'full'); END");
  EXPECT_ANY_THROW(Post(tooLong));
  EXPECT_EQ(store.CountRows("SELECT idNo FROM YoteiTable"), 1);
}

TEST_F(ReadingSearchTest, EntriesWrittenElsewhereAreReadOnFirstUse) {
  // Entries from before the reading table, and one changed by a tool that knows nothing of readings.
  const auto old = Post(Entry("会議"));
  const auto other = Post(Entry("打ち合わせ"));
  EXPECT_FALSE(store.M1db().TableExists(kYomiTable));
  // Before the readings are filled, the run reads the entries it looks at.
  EXPECT_EQ(Find("koumoku1", "kaigi", true, mecab.get()), Ids{old});
  // Without a reading source and without readings, the mode finds by text only.
  EXPECT_EQ(Find("koumoku1", "kaigi", true, nullptr), Ids{});

  EXPECT_EQ(EntriesWithoutReadings(store.M1db()), (std::vector<std::int64_t>{old, other}));
  EXPECT_EQ(FillReadings(store.M1db(), *mecab, EntriesWithoutReadings(store.M1db())), 2u);
  EXPECT_TRUE(EntriesWithoutReadings(store.M1db()).empty());
  EXPECT_EQ(Find("koumoku1", "kaigi"), Ids{old});

  store.M1db().Execute("UPDATE YoteiTable SET koumoku1='会議室' WHERE idNo=?", {other});
  store.M1db().Execute("DELETE FROM YoteiTable WHERE idNo=?", {old});
  const auto imported = store.M1db().Execute("INSERT INTO YoteiTable (timeline,koumoku1) VALUES (20261219,'歯医者')")
                            ? store.M1db().LastInsertId()
                            : 0;
  // Only a comparison of the texts finds the changed entry; an added one has no readings at all.
  EXPECT_EQ(EntriesWithoutReadings(store.M1db()), (std::vector<std::int64_t>{other, imported}));
  EXPECT_EQ(EntriesWithoutReadings(store.M1db(), ReadingCheck::Missing), std::vector<std::int64_t>{imported});
  FillReadings(store.M1db(), *mecab, {other, imported});
  EXPECT_EQ(StoredReading(other), "カイギシツ");
  EXPECT_EQ(StoredReading(imported), "ハイシャ");
  EXPECT_EQ(StoredReading(old), "<none>");  // the reading of an entry that is gone is dropped
}

// What the conditions window does before a search by reading: the texts compared only when the watch
// asks for it, the readings taken again, and the watch told.
std::vector<std::int64_t> PrepareSearch(DataModule& store, ReadingSource& mecab) {
  const bool compare = store.Readings().NeedsComparison();
  const std::vector<std::int64_t> ids =
      EntriesWithoutReadings(store.M1db(), compare ? ReadingCheck::Compared : ReadingCheck::Missing);
  FillReadings(store.M1db(), mecab, ids);
  if (compare) store.Readings().Compared();
  return ids;
}

// Another program's statement on a table file of the data set, as the sqlite3 tool runs it.
void RunElsewhere(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close_v2(db);
}

TEST_F(ReadingSearchTest, AStartComparesEveryEntryOnlyWhenAnotherProgramMayHaveWrittenTheTexts) {
  struct Case {
    const char* name;
    // Changes the data set, whose readings follow its texts, between two searches; its entries are
    // 会議, 打ち合わせ and 歯医者 (ids 1, 2, 3).
    std::function<void()> change;
    bool compares;
    std::vector<std::int64_t> readAgain;
  };
  const auto yotei = [&] { return DataFolder(store.CurrentDataName()) / "YoteiTable.dat"; };
  const auto restart = [&] { store.M1db().Disconnect(); };
  const Case cases[] = {
      {"a restart", restart, false, {}},
      {"the program's own corrections and additions",
       [&] {
         ItiranType e = Entry("会議室");
         e.idNo = 1;
         Post(e);
         store.WriteMemo(2, "本社");
         Post(Entry("定例"));
         restart();
       },
       false,
       {}},
      {"koumoku3 changed by another program between runs",
       [&] {
         restart();
         RunElsewhere(yotei(), "UPDATE YoteiTable SET koumoku3='本社会議室' WHERE idNo=2");
       },
       true,
       {2}},
      {"koumoku3 changed by another program while the program runs",
       [&] { RunElsewhere(yotei(), "UPDATE YoteiTable SET koumoku3='本社会議室' WHERE idNo=2"); },
       true,
       {2}},
      {"an entry added by another program",
       [&] {
         restart();
         RunElsewhere(yotei(), "INSERT INTO YoteiTable (timeline,koumoku1) VALUES (20261219,'定例')");
       },
       true,
       {4}},
      {"an entry deleted by another program and its number given to another",
       [&] {
         restart();
         RunElsewhere(yotei(), "DELETE FROM YoteiTable WHERE idNo=3");
         RunElsewhere(yotei(), "INSERT INTO YoteiTable (idNo,timeline,koumoku1) VALUES (3,20261219,'定例')");
       },
       true,
       {3}},
      {"an entry deleted by another program",
       [&] {
         restart();
         RunElsewhere(yotei(), "DELETE FROM YoteiTable WHERE idNo=3");
       },
       true,
       {}},
      {"YoteiTable.dat restored from a backup, its time kept, while YomiTable.dat stayed",
       [&] {
         restart();
         const auto backup = program / "YoteiTable.dabackup";
         std::filesystem::copy_file(yotei(), backup);
         const auto time = std::filesystem::last_write_time(yotei());
         ItiranType e = Entry("会議室");
         e.idNo = 1;
         Post(e);
         restart();
         std::filesystem::copy_file(backup, yotei(), std::filesystem::copy_options::overwrite_existing);
         std::filesystem::last_write_time(yotei(), time);
       },
       true,
       {1}},
      {"YoteiTable.dat put in place from a backup while the program runs",
       [&] {
         restart();
         const auto backup = program / "YoteiTable.dat.backup";
         std::filesystem::copy_file(yotei(), backup);
         ItiranType e = Entry("会議室");
         e.idNo = 1;
         Post(e);
         std::filesystem::rename(backup, yotei());
         restart();
       },
       true,
       {1}},
      {"entries corrected while MeCab was missing",
       [&] {
         restart();
         store.M1db().SetReadingSource(nullptr);
         ItiranType e = Entry("会議室");
         e.idNo = 1;
         Post(e);
         restart();
         store.M1db().SetReadingSource(mecab.get());
       },
       true,
       {1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseDataSet("set" + std::to_string(++n));
    CreateReadingTableIfMissing(store.M1db());
    store.M1db().SetReadingSource(mecab.get());
    for (const char* text : {"会議", "打ち合わせ", "歯医者"}) Post(Entry(text));
    // The first search of a data set compares; its readings then follow the texts.
    EXPECT_TRUE(store.Readings().NeedsComparison());
    EXPECT_TRUE(PrepareSearch(store, *mecab).empty());
    EXPECT_FALSE(store.Readings().NeedsComparison());

    c.change();
    EXPECT_EQ(store.Readings().NeedsComparison(), c.compares);
    EXPECT_EQ(PrepareSearch(store, *mecab), c.readAgain);
    EXPECT_TRUE(EntriesWithoutReadings(store.M1db()).empty());
    // Whatever was taken again, the next start finds the readings following.
    store.M1db().Disconnect();
    EXPECT_FALSE(store.Readings().NeedsComparison());
  }
  // The last data set's corrected entry is found by its new reading.
  EXPECT_EQ(StoredReading(1), "カイギシツ");
  EXPECT_EQ(Find("koumoku1", "kaigishitsu"), Ids{1});
}

TEST_F(ReadingSearchTest, TheStateTheReadingsFollowIsKeptWhenTheProgramEnds) {
  CreateReadingTableIfMissing(store.M1db());
  store.M1db().SetReadingSource(mecab.get());
  Post(Entry("会議"));
  store.M1db().Disconnect();
  {
    DataModule run(paths, dialogs, clock, PasswordCost::Minimum());
    run.SetCurrentDataName("仕事");
    run.OpenDataSetDatabase();
    run.M1db().SetReadingSource(mecab.get());
    EXPECT_TRUE(run.Readings().NeedsComparison());
    EXPECT_TRUE(PrepareSearch(run, *mecab).empty());
    ItiranType e = Entry("打ち合わせ");
    e.idNo = 1;
    ScopedTable table(run.Table(), kYoteiTable);
    PostEntry(*table, e);
  }
  EXPECT_FALSE(store.Readings().NeedsComparison());
  EXPECT_EQ(StoredReading(1), "ウチアワセ");
}

TEST_F(ReadingSearchTest, FillingStopsWhenAskedAndKeepsWhatItWrote) {
  {
    Transaction transaction(store.M1db());
    for (int i = 0; i < 1200; ++i)
      store.M1db().Execute("INSERT INTO YoteiTable (timeline,koumoku1) VALUES (20261219,'会議')");
    transaction.Commit();
  }
  std::vector<std::pair<std::size_t, std::size_t>> told;
  const std::size_t filled = FillReadings(store.M1db(), *mecab, EntriesWithoutReadings(store.M1db()),
                                          [&](std::size_t done, std::size_t total) {
                                            told.emplace_back(done, total);
                                            return told.size() < 2;
                                          });
  EXPECT_EQ(filled, 1000u);
  EXPECT_EQ((told), (std::vector<std::pair<std::size_t, std::size_t>>{{500, 1200}, {1000, 1200}}));
  EXPECT_EQ(EntriesWithoutReadings(store.M1db()).size(), 200u);
}

}  // namespace
}  // namespace tesma

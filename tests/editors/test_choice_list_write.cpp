// Writing a choice list into a real SelectTable: positions, the other lists and the password row
// untouched, and a program killed during the write leaving the list as it was or as registered.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../store/store_fixture.h"
#include "common/text.h"
#include "editors/choice_list_write.h"
#include "kill_during.h"

namespace tesma {
namespace {

class ChoiceListWriteTest : public test::StoreTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(paths.DataFolder("仕事"));
    UseDataSet("仕事");
  }
  // "selectSyu,id,SortNo,SelectStr,key,HyojiChk" of every row, in that order.
  std::string Table() {
    std::string all;
    Rows r = store.M1db().Select("SELECT * FROM SelectTable ORDER BY selectSyu, id");
    for (; !r.Eof(); r.Next()) {
      for (const char* column : {"selectSyu", "id", "SortNo", "SelectStr", "key", "HyojiChk"}) {
        all += VariantText(r.Field(column), "") + ",";
      }
      all += "\n";
    }
    return all;
  }
  static std::vector<ChoiceRow> Items(int count, const std::string& prefix) {
    std::vector<ChoiceRow> rows;
    for (int i = 1; i <= count; ++i) rows.push_back({.id = i, .text = prefix + std::to_string(i)});
    return rows;
  }
};

TEST_F(ChoiceListWriteTest, ItemsTakeTheirPositionsAndNothingElseChanges) {
  store.StorePassword("秘密");
  WriteChoiceList(store.M1db(), 2, {{.id = 1, .text = "東京"}});
  WriteChoiceList(store.M1db(), 1, {{.id = 2, .text = "通院", .shown = false, .key = "T"}, {.id = 1, .text = "会議"}});
  WriteChoiceList(store.M1db(), 1,
                  {{.id = 1, .text = "定例会議"}, {.id = 2, .text = "通院", .key = "T"}, {.id = 3, .text = ""}});
  EXPECT_EQ(Table(),
            "0,0,0,$argon2id$,,,\n"
            "1,1,1,定例会議,,1,\n"
            "1,2,2,通院,T,1,\n"
            "2,1,1,東京,,1,\n")
      << "rows without text are not written";
}

TEST_F(ChoiceListWriteTest, AProgramKilledDuringTheWriteLeavesTheListBeforeOrAfter) {
  WriteChoiceList(store.M1db(), 1, Items(3000, "前"));
  const std::string before = Table();
  WriteChoiceList(store.M1db(), 1, Items(3000, "後"));
  const std::string after = Table();
  const std::filesystem::path journal = store.DataFolder() / "SelectTable.dat-journal";
  int interrupted = 0;
  for (int delayMs : {0, 5, 10, 20, 40, 80, 160}) {
    WriteChoiceList(store.M1db(), 1, Items(3000, "前"));
    store.M1db().Disconnect();
    test::KillDuring(
        [&](const std::function<void()>& ready) {
          // A program of its own: a fresh store on the same folder.
          Paths childPaths(program.Path());
          test::RecordingDialogs childDialogs;
          DataModule childStore(childPaths, childDialogs, clock, PasswordCost::Minimum());
          childStore.SetCurrentDataName("仕事");
          childStore.OpenDataSetDatabase();
          const std::vector<ChoiceRow> rows = Items(3000, "後");
          ready();
          WriteChoiceList(childStore.M1db(), 1, rows);
        },
        delayMs);
    if (std::filesystem::exists(journal) && std::filesystem::file_size(journal) > 0) ++interrupted;

    store.M1db().Verify("SelectTable");
    const std::string now = Table();
    EXPECT_TRUE(now == before || now == after) << "killed after " << delayMs << " ms: a list of neither";
  }
  // Some kill must have come in the middle of a write for the test to mean anything.
  EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace tesma

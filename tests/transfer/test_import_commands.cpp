/*
 * Runs the two import commands, for tesma1 data and for CSV, on a real store with scripted dialogs
 * instead of windows. The caller passes a callback that makes a new data set; an empty one means
 * the current data set receives the import. The outcome tells the calling window whether to stay,
 * close or treat the import as done. Answers to Yes/No questions are queued in dialogs.answers
 * before they are needed, and the texts shown are collected in dialogs.shown, so each test can
 * compare outcome, messages and stored data.
 */
#include <gtest/gtest.h>

#include "common/ini.h"
#include "common/sjis.h"
#include "transfer/import_commands.h"
#include "transfer/tesma1_data.h"
#include "transfer_fixture.h"

namespace tesma {
namespace {

class ImportCommandTest : public test::TransferTest {
 protected:
  std::filesystem::path Tesma1File() { return paths.File(kTesma1FileName); }
  // The second record has neither time nor memo, so the empty fields go through the import as
  // well.
  void WriteTesma1() {
    WriteFileAtomic(Tesma1File(), Cp932Encode(Tesma1TextOf({{"2024/01/05", "930", "2", "新年会", "メモ"},
                                                            {"2024/01/06", "", "1", "二日目", ""}})));
  }
  // The new data set window as the user would fill it in: a name, OK and Yes.
  NewDataSetRunner NewDataSet(const std::string& name) {
    // The Yes is queued when the command calls the runner, not when the test builds it, so it
    // comes after answers already waiting. Any result but Created counts as given up.
    return [this, name] {
      dialogs.answers.push_back(true);
      return store.CreateDataSet(name, true) == NewDataSetResult::Created;
    };
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (const auto& s : dialogs.shown) texts.push_back(s.text);
    return texts;
  }
  // Reads the name from the settings file, where store.CurrentDataName() gives the one the store
  // holds now.
  std::string Remembered() { return ReadSetting(paths.HasetIni(), haset::kCurrentDataName); }
};

TEST_F(ImportCommandTest, Tesma1WithoutItsFileSaysSoAndChangesNothing) {
  EXPECT_EQ(Tesma1InportCon(store, dialogs, {}), ImportOutcome::StayOpen);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"tesma1dat.txtがないので取り込めません"}));
  EXPECT_EQ(EntryCount(), 0);
}

TEST_F(ImportCommandTest, Tesma1IntoTheCurrentDataSetEndsWithTheFileGone) {
  WriteTesma1();
  EXPECT_EQ(Tesma1InportCon(store, dialogs, {}), ImportOutcome::Imported);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"テスマ1の取り込みが完了しました\nテスマを終了します"}));
  EXPECT_FALSE(std::filesystem::exists(Tesma1File()));
  EXPECT_EQ(EntryCount(), 2);
  EXPECT_EQ(Remembered(), "元");
  // The import also adds the choices list 1 lacks, which gives id 2 the text B.
  EXPECT_EQ(store.ChoiceText(1, 2), "B");
}

TEST_F(ImportCommandTest, Tesma1IntoANewDataSetOrNotAtAll) {
  WriteTesma1();
  // A callback returning false is the user giving up: no message, no change of data set, and the
  // file stays for another try.
  EXPECT_EQ(Tesma1InportCon(store, dialogs, [] { return false; }), ImportOutcome::StayOpen);
  EXPECT_TRUE(std::filesystem::exists(Tesma1File()));
  EXPECT_EQ(store.CurrentDataName(), "元");

  EXPECT_EQ(Tesma1InportCon(store, dialogs, NewDataSet("旧版")), ImportOutcome::Imported);
  EXPECT_EQ(store.CurrentDataName(), "旧版");
  EXPECT_EQ(EntryCount(), 2);
  EXPECT_EQ(Remembered(), "旧版");
  EXPECT_EQ(ReadSetting(VerIniOf(DataFolder("旧版")), ver::kYearStartMonth), "1");
  // Going back to the first data set shows that the entries went into the new one alone.
  UseDataSet("元");
  EXPECT_EQ(EntryCount(), 0);
}

TEST_F(ImportCommandTest, Tesma1ThatFailsKeepsTheFileAndSaysNothingWentIn) {
  WriteTesma1();
  // The trigger makes the first insert of an entry fail, which stands for an error in the middle
  // of the import.
  store.M1db().Execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON YoteiTable BEGIN SELECT RAISE(ABORT,'x'); END");
  EXPECT_EQ(Tesma1InportCon(store, dialogs, {}), ImportOutcome::StayOpen);
  ASSERT_EQ(Shown().size(), 1u);
  // rfind with position 0 tests for a prefix, so the rest of the message is left open.
  EXPECT_EQ(Shown()[0].rfind("取り込みに失敗したため、何も取り込んでいません。", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(Tesma1File()));
}

TEST_F(ImportCommandTest, CsvFaultsAndTheQuestionDecideWhetherTheWindowStays) {
  struct Case {
    const char* text;
    std::vector<std::string> mapping;
    ImportOutcome outcome;
    std::vector<std::string> shown;
  } cases[] = {
      {"a,b\r\n", {"", ""}, ImportOutcome::StayOpen, {"取り込み選択が１件もありません"}},
      {"a,b\r\nc\r\n", {"koumoku1", ""}, ImportOutcome::Close, {"CSV書式エラー行:2目付近を\n修正して下さい"}},
      {"a,99時\r\n", {"koumoku1", "time1"}, ImportOutcome::StayOpen, {}},
      {"a,9時75分\r\n", {"koumoku1", "time1"}, ImportOutcome::StayOpen, {"CSV時刻エラー行:1目付近を\n修正して下さい"}},
  };
  for (const auto& c : cases) {
    dialogs.shown.clear();
    bool asked = c.shown.empty();
    if (asked) dialogs.answers = {false};  // no fault: the question, answered No
    EXPECT_EQ(CsvInportCon(store, dialogs, ParseCsv(c.text), c.mapping, false, {}, 20261219), c.outcome) << c.text;
    std::vector<std::string> expected = asked ? std::vector<std::string>{"取り込みを実行しますか"} : c.shown;
    EXPECT_EQ(Shown(), expected) << c.text;
  }
  EXPECT_EQ(EntryCount(), 0);
}

TEST_F(ImportCommandTest, CsvIntoANewDataSetEndsTheProgram) {
  // This Yes is for the import question; NewDataSet queues a second one for creating the data set.
  dialogs.answers = {true};
  // The true says that the first line is a header, so two lines give one entry.
  EXPECT_EQ(CsvInportCon(store, dialogs, ParseCsv("件名,分類\r\n会議,仕事\r\n"), {"koumoku1", "select1"}, true,
                         NewDataSet("取込先"), 20261219),
            ImportOutcome::Imported);
  EXPECT_EQ(Shown().back(), "取り込みが完了しました\nテスマを終了します");
  EXPECT_EQ(store.CurrentDataName(), "取込先");
  EXPECT_EQ(Remembered(), "取込先");
  EXPECT_EQ(EntryCount(), 1);
  // The new data set has no choice 仕事 yet, so the import adds it to list 1 as id 1.
  EXPECT_EQ(ChoiceRows(1), (std::vector<std::string>{"1:仕事"}));
}

}  // namespace
}  // namespace tesma

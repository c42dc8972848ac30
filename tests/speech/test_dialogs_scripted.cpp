/*
 * Checks a scripted replacement for the program's dialogs: answers are queued in order, the
 * prompts take them one by one, and each prompt is kept with its kind, title and text. A prompt
 * that does not fit the queue, or a queued answer nobody asked for, must end in a nonfatal gtest
 * failure. EXPECT_NONFATAL_FAILURE catches these, so such a test passes only when the failure
 * appears.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "speech/scripted_dialogs.h"

namespace tesma {
namespace {

using Kind = ScriptedDialogs::Kind;
using Answer = Dialogs::Answer;

TEST(ScriptedDialogs, AnswersFromTheQueueAndRecordsEveryPrompt) {
  ScriptedDialogs dialogs;
  dialogs.ExpectYesNo(true, "分類設定を更新しますか")
      .ExpectYesNo(false)
      .ExpectYesNoCancel(Answer::Cancel)
      .ExpectMessage()
      .ExpectFolder("/home/user/backup")
      .ExpectFolder("")
      .ExpectFile("/tmp/a.csv");
  EXPECT_TRUE(dialogs.YesNo("分類設定を更新しますか"));
  EXPECT_FALSE(dialogs.YesNo("削除しますか", "破棄確認"));
  EXPECT_EQ(dialogs.YesNoCancel("保存しますか"), Answer::Cancel);
  dialogs.Message("登録しました");
  std::string folder = "/home/user";
  EXPECT_TRUE(dialogs.ChooseFolder(folder));
  EXPECT_EQ(folder, "/home/user/backup");
  // The second folder answer makes the call return false, and the caller's path must stay as the
  // first choice set it.
  EXPECT_FALSE(dialogs.ChooseFolder(folder));
  EXPECT_EQ(folder, "/home/user/backup");
  EXPECT_EQ(dialogs.ChooseFile("取り込み", "/tmp", "CSV (*.csv)"), "/tmp/a.csv");
  EXPECT_EQ(dialogs.Remaining(), 0u);

  const auto& shown = dialogs.ShownPrompts();
  ASSERT_EQ(shown.size(), 7u);
  // This prompt was asked without a title, so the default one is recorded.
  EXPECT_EQ(shown[0].title, "確認");
  EXPECT_EQ(shown[1].title, "破棄確認");
  EXPECT_EQ(shown[1].text, "削除しますか");
  EXPECT_EQ(shown[3].kind, Kind::Message);
  EXPECT_EQ(shown[4].title, "フォルダを選択してください。");
  EXPECT_EQ(shown[4].text, "/home/user");
  EXPECT_EQ(shown[6].title, "取り込み");
}

TEST(ScriptedDialogs, UnexpectedPromptFailsWithItsTextAndGetsTheCautiousAnswer) {
  ScriptedDialogs dialogs;
  // Set against the expected answer, so the check below shows that the call really assigned it.
  bool yes = true;
  EXPECT_NONFATAL_FAILURE(yes = dialogs.YesNo("全データを削除しますか"), "全データを削除しますか");
  EXPECT_FALSE(yes);
  Answer answer = Answer::Yes;
  EXPECT_NONFATAL_FAILURE(answer = dialogs.YesNoCancel("保存しますか"), "unexpected YesNoCancel");
  EXPECT_EQ(answer, Answer::Cancel);
  std::string folder = "/home";
  EXPECT_NONFATAL_FAILURE(dialogs.ChooseFolder(folder), "ChooseFolder");
  EXPECT_EQ(folder, "/home");
  EXPECT_EQ(dialogs.ShownPrompts().size(), 3u);
}

TEST(ScriptedDialogs, WrongKindOrTextFails) {
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage().ExpectYesNo(true, "登録しますか");
  bool yes = true;
  EXPECT_NONFATAL_FAILURE(yes = dialogs.YesNo("削除しますか"), "expected a Message");
  EXPECT_FALSE(yes);
  // The mismatch above still used up the Message entry, so this call meets the YesNo entry.
  EXPECT_NONFATAL_FAILURE(dialogs.YesNo("削除しますか"), "expected \"登録しますか\"");
}

TEST(ScriptedDialogs, PromptsNeverShownFailTheTest) {
  // The block ends the object's life inside the macro, because the destructor reports what is left
  // over.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedDialogs dialogs;
        dialogs.ExpectYesNo(true, "復元しますか");
      },
      "never shown");
}

TEST(ScriptedDialogs, ProgressRecordsItsStepsAndCanBeCancelled) {
  ScriptedDialogs dialogs;
  // Steps count from one: a goes through and b, the second, returns false.
  dialogs.CancelCopyAtStep(2);
  auto progress = dialogs.ShowCopyProgress("バックアップ中");
  EXPECT_TRUE(progress->Step("a", 0, 3));
  EXPECT_FALSE(progress->Step("b", 1, 3));
  auto next = dialogs.ShowCopyProgress("復元中");
  EXPECT_TRUE(next->Step("c", 0, 1));
  EXPECT_EQ(dialogs.ProgressTitles(), (std::vector<std::string>{"バックアップ中", "復元中"}));
  ASSERT_EQ(dialogs.ProgressSteps().size(), 3u);
  EXPECT_EQ(dialogs.ProgressSteps()[1].item, "b");
}

}  // namespace
}  // namespace tesma

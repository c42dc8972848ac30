// The new data set window, driven by keys and clicks with recorded speech, scripted boxes and a real
// program folder.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <set>

#include "app_window_test.h"
#include "common/sjis.h"
#include "main/sinki_data_sakusei_form.h"

namespace tesma {
namespace {

// Converts to UTF-8, the encoding the expected literals are compared in, so that a failed check
// prints readable text.
std::string S(const QString& text) { return text.toStdString(); }

// Fixture that gives the window a real program folder to work in. The tests judge a run by three
// traces: the return text in app_, the current data name in store_, and the folders and files on
// disk.
class SinkiDataSakuseiTest : public test::AppWindowTest {
 protected:
  // The base class sets up first, because the definitions go into its program folder. Their CP932
  // bytes are also kept in defaultDefinitions_, so that a new data set's kihon.dat can be compared
  // byte for byte.
  void SetUp() override {
    AppWindowTest::SetUp();
    // The default definitions beside the program, in the form the build lays them out.
    defaultDefinitions_ = Cp932Encode(test::ReadBytes(test::Resource("kihon.dat")));
    test::WriteBytes(program_ / "kihon.dat", defaultDefinitions_);
  }

  // Opens the window and runs script while it is on the screen.
  void Open(bool allowCarryOver, const std::function<void(TSinkiDataSakuseiF&)>& script) {
    // A leftover value is planted before the window exists. A test that later finds an empty
    // return text thus shows that the window cleared it, not that nobody had set it.
    app_.ReturnText() = "前の値";
    TSinkiDataSakuseiF window(app_, allowCarryOver);
    RunModal(window, script);
  }

  // A current data set with definitions of its own.
  void UseDataSetWithOwnDefinitions() {
    // The folder has to exist before the file is written into it. Once the name is current, 仕事
    // serves both as the source for carried-over definitions and as a name that is already taken.
    std::filesystem::create_directories(paths_.DataFolder("仕事"));
    test::WriteBytes(paths_.DataFolder("仕事") / "kihon.dat", ownDefinitions_);
    store_.SetCurrentDataName("仕事");
  }

  // Every path below the program folder.
  std::set<std::string> Tree() const {
    // Holds relative paths of files and folders but no contents. Comparing a set taken before the
    // window with one taken after shows whether anything was created or removed; a rewritten file
    // would go unnoticed.
    std::set<std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(program_.Path())) {
      tree.insert(entry.path().lexically_relative(program_.Path()).string());
    }
    return tree;
  }

  std::string defaultDefinitions_;
  // Differs from the default definitions, so that comparing bytes tells which of the two sources a
  // new data set was made from.
  const std::string ownDefinitions_ = Cp932Encode("timeline,日付,1,1,10\r\nkoumoku1,用件,1,1,20\r\n");
};

TEST_F(SinkiDataSakuseiTest, ControlsAndWhatEachSaysOnFocus) {
  Open(true, [&](TSinkiDataSakuseiF& window) {
    EXPECT_EQ(S(window.windowTitle()), "新規データ作成");
    EXPECT_EQ(S(window.CheckBox1()->text()), "定義を引き継ぐ");
    EXPECT_TRUE(window.CheckBox1()->isChecked());
    EXPECT_TRUE(window.CheckBox1()->isEnabled());
    EXPECT_EQ(S(window.Label1()->text()), "データ名");
    EXPECT_EQ(S(window.Button1()->text()), "OK");
    EXPECT_EQ(S(window.Button2()->text()), "キャンセル");
    EXPECT_EQ(app_.ReturnText(), "");
    EXPECT_TRUE(SaysPrimary({"新規データ作成 データ名の　文字入力"}));
    // With a name in the box, the return to it further down must speak the label followed by 家計.
    // What typing itself speaks is fetched by the next call and not checked here.
    Type("家計");
    Said();
    Key(Qt::Key_Tab);
    EXPECT_TRUE(SaysPrimary({"定義を引き継ぐの　切り替え ﾁｪｯｸ "}));
    Key(Qt::Key_Space);
    EXPECT_FALSE(window.CheckBox1()->isChecked());
    EXPECT_TRUE(SaysPrimary({"定義を引き継ぐの　切り替え ﾁｪｯｸ ﾅｼ "}));
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.Button1());
    EXPECT_TRUE(Says({"SECOND\tOKの　確認"})) << "buttons are the second reader's alone";
    Key(Qt::Key_Tab);
    // The first Tab leaves OK for the cancel button and the second wraps round to the name box,
    // which closes the focus circle of name, check box, OK and cancel.
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.Edit1());
    EXPECT_TRUE(SaysPrimary({"データ名の　文字入力家計"})) << "the prefix is said once";
    EXPECT_EQ(window.Edit1()->selectedText(), QString()) << "the name is not selected on the way in";
    Key(Qt::Key_Escape);
  });
  // Leaving with Escape yields an empty text, not the value planted by Open.
  EXPECT_EQ(app_.ReturnText(), "");
}

TEST_F(SinkiDataSakuseiTest, WithoutCarryOverTheBoxStaysCheckedButCannotBeChanged) {
  Open(false, [&](TSinkiDataSakuseiF& window) {
    EXPECT_TRUE(window.CheckBox1()->isChecked());
    EXPECT_FALSE(window.CheckBox1()->isEnabled());
    // A disabled check box is passed over by Tab, so one step leads from the name straight to OK.
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.Button1());
    Key(Qt::Key_Escape);
  });
}

TEST_F(SinkiDataSakuseiTest, OkIsEnabledWhileThereIsAName) {
  Open(true, [&](TSinkiDataSakuseiF& window) {
    // The button follows changes of the text, not its state on opening: it starts enabled over an
    // empty box, and goes grey once a typed character has been deleted again. This is why OK can
    // be clicked without a name at all.
    EXPECT_TRUE(window.Button1()->isEnabled()) << "before the first change";
    Type("家");
    EXPECT_TRUE(window.Button1()->isEnabled());
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(window.Button1()->isEnabled());
    Type("計");
    EXPECT_TRUE(window.Button1()->isEnabled());
    Key(Qt::Key_Escape);
  });
}

// Return is pressed while the check box has the focus, so the test also shows that the message
// sends the focus back to the name box. The click on OK in the next test takes a different course
// and closes the window.
TEST_F(SinkiDataSakuseiTest, EnterWithoutANameAsksForOneAndKeepsTheWindow) {
  const std::set<std::string> before = Tree();
  dialogs_.ExpectMessage("データ名を入力してください");
  Open(true, [&](TSinkiDataSakuseiF& window) {
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window.Edit1());
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(dialogs_.ShownPrompts().back().title, "確認");
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(app_.ReturnText(), "");
}

// Counterpart to the Return key above: the same message appears, but the window closes by itself,
// so the script needs no Escape. Nothing is created and no data set becomes current.
TEST_F(SinkiDataSakuseiTest, OkClickedWithoutANameSaysSoAndClosesWithoutCreating) {
  const std::set<std::string> before = Tree();
  dialogs_.ExpectMessage("データ名を入力してください");
  Open(true, [&](TSinkiDataSakuseiF& window) {
    QTest::mouseClick(window.Button1(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(app_.ReturnText(), "");
  EXPECT_EQ(store_.CurrentDataName(), "");
}

TEST_F(SinkiDataSakuseiTest, NamesThatCannotBeADataSetAreRefusedBeforeAnythingIsMade) {
  // Has to run before the snapshot of the tree, or the folder of 仕事 would count as something the
  // window made.
  UseDataSetWithOwnDefinitions();
  // For a slash the message names the character, so ../x and a/b are both refused for the slash.
  // The names . and .. are refused as whole names. Only a message is scripted for each case, since
  // the refusal comes before the question whether to create.
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"仕事", "同じデータ名がありますので変更してください"},
      {"../x", "データ名に「/」は使えません"},
      {"a/b", "データ名に「/」は使えません"},
      {".", "データ名に「.」は使えません"},
      {"..", "データ名に「..」は使えません"},
      {"予定?", "データ名に「?」は使えません"},
  };
  const std::set<std::string> before = Tree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.ExpectMessage(c.message);
    Open(true, [&](TSinkiDataSakuseiF& window) {
      Type(c.name);
      Key(Qt::Key_Return);
      EXPECT_TRUE(window.isVisible()) << "the name can be corrected";
      Key(Qt::Key_Escape);
    });
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(app_.ReturnText(), "");
    // A refusal leaves the current data set alone, so the next case starts from the same state.
    EXPECT_EQ(store_.CurrentDataName(), "仕事");
  }
}

// Answering no returns to the open window with nothing changed on disk, and the Escape that
// follows reports no change either.
TEST_F(SinkiDataSakuseiTest, NoToTheQuestionMakesNothing) {
  const std::set<std::string> before = Tree();
  dialogs_.ExpectYesNo(false, "新規にデータを作成しますか");
  Open(true, [&](TSinkiDataSakuseiF& window) {
    Type("家計");
    Key(Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(app_.ReturnText(), "");
}

TEST_F(SinkiDataSakuseiTest, YesMakesTheDataSetAndMakesItCurrent) {
  dialogs_.ExpectYesNo(true, "新規にデータを作成しますか");
  // Carrying over is not allowed here and no data set is current, so the new kihon.dat must equal
  // the program's default file.
  Open(false, [&](TSinkiDataSakuseiF& window) {
    Type("家計");
    Key(Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(dialogs_.ShownPrompts().back().title, "確認");
  // This text tells the caller that the data set was changed; each refused or cancelled run leaves
  // it empty.
  EXPECT_EQ(app_.ReturnText(), "変更");
  EXPECT_EQ(store_.CurrentDataName(), "家計");
  EXPECT_EQ(test::ReadBytes(paths_.DataFolder("家計") / "kihon.dat"), defaultDefinitions_);
  // m1db now points at the new folder: the tables are made there.
  store_.CreateTablesIfMissing();
  EXPECT_TRUE(std::filesystem::exists(paths_.DataFolder("家計") / "YoteiTable.dat"));
}

TEST_F(SinkiDataSakuseiTest, OkClickedWithANameMakesTheDataSet) {
  dialogs_.ExpectYesNo(true, "新規にデータを作成しますか");
  Open(true, [&](TSinkiDataSakuseiF& window) {
    Type("家計");
    QTest::mouseClick(window.Button1(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(app_.ReturnText(), "変更");
  EXPECT_TRUE(std::filesystem::exists(paths_.DataFolder("家計") / "kihon.dat"));
}

// Carrying over needs both the caller's permission and the tick. The third case leaves the box
// ticked but disabled and still gets the defaults, so the tick alone does not decide.
TEST_F(SinkiDataSakuseiTest, TheCurrentDefinitionsAreCarriedOverOnlyWhenAllowedAndChecked) {
  struct Case {
    const char* name;
    bool allowCarryOver;
    bool uncheck;
    bool carried;
  } cases[] = {
      {"引継ぎ", true, false, true},
      {"外した", true, true, false},
      {"初回", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Repeated for each case, because the window made its new data set current in the round
    // before. Without it, the second case would start from 引継ぎ instead of 仕事.
    UseDataSetWithOwnDefinitions();
    dialogs_.ExpectYesNo(true, "新規にデータを作成しますか");
    Open(c.allowCarryOver, [&](TSinkiDataSakuseiF&) {
      Type(c.name);
      if (c.uncheck) {
        // Tab moves from the name to the check box and Space clears it. Return is then pressed
        // from the check box and still confirms the window.
        Key(Qt::Key_Tab);
        Key(Qt::Key_Space);
      }
      Key(Qt::Key_Return);
    });
    EXPECT_EQ(app_.ReturnText(), "変更");
    EXPECT_EQ(test::ReadBytes(paths_.DataFolder(c.name) / "kihon.dat"),
              c.carried ? ownDefinitions_ : defaultDefinitions_);
  }
}

}  // namespace
}  // namespace tesma

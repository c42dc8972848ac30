// Start-up meeting what users' folders really hold: hand-edited and damaged files, folders made outside
// the program, a full disk, a read-only folder and another program holding a table. Each time the user
// is told, nothing is lost and the program goes on.

#include <sqlite3.h>

#include "common/sjis.h"
#include "entry/external_editor.h"
#include "main_form_fixture.h"
#include "scoped_mount.h"

namespace tesma {
namespace {

namespace fs = std::filesystem;

// A folder made outside the program, whose name Shift-JIS cannot hold in Haset.ini.
const std::string kUnsaid = "家計\xF0\x9F\x99\x82";

struct FolderCase {
  const char* what;
  std::vector<std::string> folders;
  std::string opened;
  bool told;  // that the name could not be kept
};

class StartUpFolderTest : public MainFormTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(StartUpFolderTest, AFolderWhoseNameCannotBeKeptDoesNotStopTheProgram) {
  const FolderCase& c = GetParam();
  for (const auto& name : c.folders) MakeDataSet(name, {{20050319, 900, "会議"}});
  if (c.told) dialogs_.ExpectMessage();
  TForm1& form = Start();
  ASSERT_TRUE(form.Ready());
  EXPECT_EQ(store_.CurrentDataName(), c.opened);
  EXPECT_EQ(form.ViewCount(), 1);
  if (c.told) {
    EXPECT_NE(dialogs_.ShownPrompts().at(0).text.find("を保存できませんでしたが、" + kUnsaid + " で続けます"),
              std::string::npos)
        << dialogs_.ShownPrompts().at(0).text;
    EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kCurrentDataName), "");
  } else {
    EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kCurrentDataName), c.opened);
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, StartUpFolderTest,
                         ::testing::Values(FolderCase{"Alone", {kUnsaid}, kUnsaid, true},
                                           // Whatever order the file system lists them in.
                                           FolderCase{"BesideOneThatCanBeKept", {kUnsaid, "仕事"}, "仕事", false}),
                         [](const auto& p) { return std::string(p.param.what); });

struct KihonCase {
  const char* what;
  std::string bytesAfterHead;  // appended to the data set's own definitions
  bool dropStart;              // the [定義] line removed
};

class StartUpDefinitionsTest : public MainFormTest, public ::testing::WithParamInterface<KihonCase> {};

TEST_P(StartUpDefinitionsTest, AnOwnDefinitionFileThatDoesNotReadGivesWayToTheDefaultOne) {
  const KihonCase& c = GetParam();
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  std::string own = ReadFileBytes(paths_.ShippedFile("kihon.dat"));
  // The user's own name for the subject field, which the default file does not have.
  const std::string shippedSubject = Cp932Encode(",件名,,");
  ASSERT_NE(own.find(shippedSubject), std::string::npos);
  own.replace(own.find(shippedSubject), shippedSubject.size(), Cp932Encode(",件名,用件,"));
  if (c.dropStart) own.erase(0, own.find('\n') + 1);
  own += c.bytesAfterHead;
  const fs::path file = paths_.DataFolder("仕事") / "kihon.dat";
  WriteFileAtomic(file, own);
  dialogs_.ExpectMessage();
  TForm1& form = Start();
  ASSERT_TRUE(form.Ready());
  const std::string told = dialogs_.ShownPrompts().at(0).text;
  EXPECT_NE(told.find(file.string() + " を読み込めませんので、既定の定義 " + paths_.ShippedFile("kihon.dat").string()),
            std::string::npos)
      << told;
  EXPECT_EQ(store_.DisplayNameOf("koumoku1"), "件名");
  EXPECT_EQ(form.ViewEntries().at(0).koumoku[0], "会議");
  // The user's file is left as it was, to be mended.
  EXPECT_EQ(ReadFileBytes(file), own);
}

INSTANTIATE_TEST_SUITE_P(Kihon, StartUpDefinitionsTest,
                         ::testing::Values(KihonCase{"OneStrayByte", "\x80", false},
                                           KihonCase{"NoStartLine", "", true}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST_F(MainFormTest, AYearStartMonthThatIsNoNumberFallsBackToItsDefaultWithAMessage) {
  Setting(haset::kViewKind, "4");
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  WriteSetting(paths_.DataFolder("仕事") / "Ver.ini", ver::kYearStartMonth, "abc");
  dialogs_.ExpectMessage();
  TForm1& form = Start();
  ASSERT_TRUE(form.Ready());
  EXPECT_NE(
      dialogs_.ShownPrompts().at(0).text.find("集計月設定 の値 'abc' は整数ではありませんので既定値 1 を使います"),
      std::string::npos)
      << dialogs_.ShownPrompts().at(0).text;
  EXPECT_EQ(form.Range(), (ViewRange{20050101, 20051231}));
  EXPECT_EQ(form.ViewCount(), 1);
}

TEST_F(MainFormTest, AStoredDateThatNamesNoDayReadsAsNoDate) {
  Setting(haset::kViewKind, "4");
  MakeDataSet("仕事", {{20050230, 900, "幻"}, {20050301, 900, "実"}});
  TForm1& form = Start();
  ASSERT_TRUE(form.Ready());
  ASSERT_EQ(form.ViewCount(), 2);
  ASSERT_EQ(form.HeaderText(1), "日付");
  EXPECT_EQ(form.ViewEntries()[0].koumoku[0], "幻");
  EXPECT_EQ(form.RawCellText(1, 1), "");
  EXPECT_EQ(form.CellStr(1, 1), "日付 ");
  EXPECT_EQ(form.RawCellText(1, 2), "3/1(火)");
  EXPECT_TRUE(SaysLast("2005年 1月 1日 土曜 ～ 2005年12月31日 土曜 2件   1 開始時刻 9時 0分 件名 幻 分類1 登録なし"));
  Key(Qt::Key_Down);
  EXPECT_TRUE(SaysLast("  2 日付 3月1日 開始時刻 9時 0分 件名 実 分類1 登録なし"));
}

TEST_F(MainFormTest, TheSearchForARegisteredDateGoesPastADateThatNamesNoDay) {
  MakeDataSet("仕事", {{20050210, 900, "前"}, {20050230, 900, "幻"}});
  TForm1& form = Start();
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(form.Range(), (ViewRange{20050210, 20050210}));
  EXPECT_EQ(form.ViewEntries().at(0).koumoku[0], "前");
}

struct GridSizeCase {
  const char* what;
  std::string widthLine;
};

class StartUpGridSizeTest : public MainFormTest, public ::testing::WithParamInterface<GridSizeCase> {};

TEST_P(StartUpGridSizeTest, AGridSizeFileThatDoesNotReadCostsTheStoredWidthsOnly) {
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  WriteFileAtomic(paths_.GridSizeDat(), "Main\r\n" + GetParam().widthLine + "\r\n[END]\r\n");
  dialogs_.ExpectMessage();
  TForm1& form = Start();
  ASSERT_TRUE(form.Ready());
  // Told once, naming the file, though start-up reads it twice.
  ASSERT_EQ(dialogs_.ShownPrompts().size(), 1u);
  EXPECT_EQ(dialogs_.ShownPrompts()[0].text.rfind(paths_.GridSizeDat().string(), 0), 0u)
      << dialogs_.ShownPrompts()[0].text;
  // The steps after it ran: the first row was read and the main keys work.
  EXPECT_TRUE(SaysLast("2005年 3月19日 土曜 1件    1 開始時刻 9時 0分 件名 会議 分類1 登録なし"));
  EXPECT_TRUE(app_.session.mainKeysActive);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(form.Range(), (ViewRange{20050320, 20050320}));
}

INSTANTIATE_TEST_SUITE_P(GridSize, StartUpGridSizeTest,
                         ::testing::Values(GridSizeCase{"StrayByte",
                                                        "time1=\x80"
                                                        "100,100,100,100,100,100,100,100"},
                                           GridSizeCase{"NoNumber", "time1=abc,abc,abc,abc,abc,abc,abc,abc"}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST_F(MainFormTest, AFullDiskWhenOnlyADefaultIsWrittenIsAWarningAndStartUpGoesOn) {
  test::ScopedMount disk = test::ScopedMount::SmallDisk(program_.Path(), 1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "a full disk needs a tmpfs mount, which needs the super-user";
  UseShippedDefinitions();
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  Setting(haset::kCurrentDataName, "仕事");
  EditerSetReadCon(app_);  // the editor list of an earlier start
  const std::string before = ReadFileBytes(paths_.HasetIni());
  disk.Fill();
  dialogs_.ExpectMessage();
  TForm1& form = Start();
  EXPECT_TRUE(form.Ready());
  const std::string told = dialogs_.ShownPrompts().at(0).text;
  EXPECT_NE(told.find(paths_.HasetIni().string() + " に書き込めません (ディスクの空きがありません)"), std::string::npos)
      << told;
  EXPECT_NE(told.find("[テキスト書出設定] フォルダ設定 を保存できませんでしたが"), std::string::npos) << told;
  EXPECT_EQ(app_.session.exportFolder, Paths::DocumentsFolder().string() + "/TESMA2TEXT/");
  EXPECT_EQ(ReadFileBytes(paths_.HasetIni()), before);
  EXPECT_EQ(form.ViewCount(), 1);
  form_.reset();
}

// Another program holds the table file with an exclusive lock, as the engine's own tools can.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~LockHolder() {
    Release();
    sqlite3_close(db_);
  }
  bool Locked() const { return locked_; }
  void Release() {
    if (locked_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    locked_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

TEST_F(MainFormTest, ALockHeldAtStartIsReportedAndTheProgramGoesOnOnceItIsGone) {
  MakeDataSet("仕事", {{20050319, 900, "会議"}}, "pw");
  LockHolder holder(paths_.DataFolder("仕事") / "YoteiTable.dat");
  ASSERT_TRUE(holder.Locked());
  // Asked again while it is still held, then the other program lets go while the second box is up.
  dialogs_.ExpectYesNo(true).ExpectYesNo(true).Then([&] { holder.Release(); });
  AnswerPrompt("pw", "password");
  TForm1& form = Start();
  ASSERT_TRUE(form.Ready());
  ASSERT_EQ(dialogs_.ShownPrompts().size(), 2u);
  for (const auto& shown : dialogs_.ShownPrompts()) {
    EXPECT_NE(shown.text.find("ほかのプログラムが使用中です"), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("もう一度試しますか"), std::string::npos) << shown.text;
  }
  EXPECT_EQ(form.ViewCount(), 1);
  EXPECT_TRUE(app_.session.mainKeysActive);
}

TEST_F(MainFormTest, ALockHeldAtStartThatTheUserGivesUpOnEndsTheProgramShowingNothing) {
  MakeDataSet("仕事", {{20050319, 900, "会議"}}, "pw");
  LockHolder holder(paths_.DataFolder("仕事") / "YoteiTable.dat");
  ASSERT_TRUE(holder.Locked());
  dialogs_.ExpectYesNo(false);
  TForm1& form = Start();
  EXPECT_FALSE(form.isVisible());
  for (const auto& line : speech_.recorder->Lines()) EXPECT_EQ(line.find("会議"), std::string::npos) << line;
}

TEST_F(MainFormTest, ASwitchToAReadOnlyDataSetThatMustBeUpdatedLeavesTheCurrentOneOpen) {
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  MakeDataSet("古い", {{20050319, 700, "釣り"}});
  // A data set of an earlier release: the switch would bring it up to date, which needs writing.
  fs::remove(paths_.DataFolder("古い") / "Ver.ini");
  Setting(haset::kCurrentDataName, "仕事");
  TForm1& form = Start();
  test::ScopedMount readOnly = test::ScopedMount::ReadOnly(paths_.DataFolder("古い"));
  ASSERT_TRUE(readOnly.Mounted());
  dialogs_.ExpectMessage();
  std::string item;
  for (QAction* a : form.Menu("file7")->actions()) {
    if (a->text().toStdString() == "古い") item = a->objectName().toStdString();
  }
  Menu(item);
  EXPECT_EQ(store_.CurrentDataName(), "仕事");
  EXPECT_EQ(store_.M1db().Folder(), paths_.DataFolder("仕事"));
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kCurrentDataName), "仕事");
  ASSERT_EQ(form.ViewCount(), 1);
  EXPECT_EQ(form.ViewEntries()[0].koumoku[0], "会議");
  EXPECT_TRUE(form.Action("SD1")->isChecked() ? form.Action("SD1")->text() == QStringLiteral("仕事")
                                              : form.Action("SD2")->text() == QStringLiteral("仕事"));
  // The data set on screen is the one written to.
  Key(Qt::Key_Space);
  dialogs_.ExpectYesNo(true);
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(store_.CountRows("SELECT * FROM YoteiTable WHERE DelChk=1"), 1);
  form_.reset();
}

}  // namespace
}  // namespace tesma

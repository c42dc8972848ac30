// The editor settings window driven by keys: real EditerSet.ini files in a temporary program folder,
// recorded speech, scripted message boxes, file choosers and prompt windows.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app_window_test.h"
#include "common/geometry.h"
#include "common/ini.h"
#include "entry/edit_set_form.h"
#include "entry/external_editor.h"
#include "entry/input_form.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

namespace fs = std::filesystem;
using Editors = std::vector<ExternalEditor>;

// Expected texts in these tests are UTF-8 literals, so Qt text is converted before it is compared.
std::string S(const QString& text) { return text.toStdString(); }

// The numbers follow the positions, 1 to 3, because Given picks the active editor by position. The
// third editor has an empty path so that row readings can show a cell being left out. An option
// holds the words for editing, a comma, then the words for viewing.
const Editors kThree = {
    {1, "テキストエディタ", "gedit", "/usr/bin", "--standalone,--standalone"},
    {2, "マイエディット", "Myedit.exe", "/opt/my", "/endesc,/ro /endesc"},
    {3, "カテ", "kate", "", "--block,--block"},
};
// How the first row is read while another editor is active. The number is spoken without its
// heading and the other cells follow as heading and value. The two spaces after ﾅｼ are right: the
// unticked value itself ends in a space, as the key cases further down also show.
constexpr char kFirstRow[] =
    "1 設定 ﾁｪｯｸ ﾅｼ  エディタ名 テキストエディタ ファイル名 gedit パス /usr/bin ｵﾌﾟｼｮﾝ --standalone,--standalone";

// A test calls Given before Open, because the window takes its list from the file and its tick
// from the stored state. Message boxes, file choosers and prompt scripts have to be queued before
// the key that raises them. What registration did is mostly checked after Open returns, from the
// file and the session.
class EditSetFormTest : public test::AppWindowTest {
 protected:
  // EditerSet.ini as a registration left it, and the active editor as start-up read it.
  void Given(const Editors& editors, int active) {
    // The active editor goes in as a 1-based position, and the writer numbers the sections by
    // position too.
    WriteEditorList(File(), editors, active);
    // The position becomes a vector index, so 2 picks editors[1]. It must lie between 1 and the
    // list's size: 0 would wrap round to a huge index.
    app_.session.activeEditor = editors[static_cast<std::size_t>(active - 1)];
  }
  fs::path File() const { return paths_.File("EditerSet.ini"); }

  // Opens the window modally and runs script on it; the script must close it.
  void Open(const std::function<void(TEditSetF&)>& script, std::function<void(QWidget*)> openHelp = {}) {
    // A new window is built for each call, so a test that opens twice sees the settings as they
    // stand at that moment.
    TEditSetF window(app_, std::move(openHelp));
    // Has to come before the script runs. The automatic search then walks a folder the test owns,
    // and its result does not depend on what is installed on the machine.
    window.SetMyEditSearchRoot(searchRoot.Path());
    RunModal<TEditSetF>(window, script);
  }

  // Sets the current cell directly instead of through arrow keys. Row and column count from 0, so
  // row 1 is the second editor.
  static void Cell(TEditSetF& window, int row, int column) {
    window.Grid1()->setCurrentIndex(window.Grid1()->model()->index(row, column));
  }
  static bool Enabled(TEditSetF& window, const char* item) { return window.Action(item)->isEnabled(); }

  test::TempFolder searchRoot;
};

TEST_F(EditSetFormTest, OpensWithTheListTheActiveEditorTickedAndTheMenuAsAtOpening) {
  Given(kThree, 2);
  Open([&](TEditSetF& window) {
    EXPECT_EQ(S(window.windowTitle()), "エディタ設定");
    // The opening speech is the title followed by the first row, although the tick is on the
    // second: the cursor starts at the top, not at the active editor.
    EXPECT_TRUE(SaysPrimary({std::string("エディタ設定 ") + kFirstRow}));
    EXPECT_EQ(window.Rows(), kThree);
    EXPECT_EQ(window.TickedRow(), 1);
    QAbstractItemModel* model = window.Grid1()->model();
    std::string headers;
    // Each heading is followed by a comma, so the expected text ends in one as well.
    for (int c = 0; c < model->columnCount(); ++c) headers += S(model->headerData(c, Qt::Horizontal).toString()) + ",";
    EXPECT_EQ(headers, "No,設定,エディタ名,ファイル名,パス,ｵﾌﾟｼｮﾝ,");
    struct Item {
      const char* name;
      const char* caption;
      // Registering is the one item that starts disabled, since a freshly opened list holds no
      // change.
      bool enabled;
    } items[] = {
        {"N1", "エディタ追加            F2", true},         {"N2", "エディタ訂正(ファイル選択)       F3", true},
        {"N3", "エディタ削除          Ctrl+Del", true},     {"N5", "マイエディットの自動設定", true},
        {"tourokug", "エディタ登録             F5", false}, {"Exit1", "終了(&X)", true},
    };
    for (const Item& item : items) {
      SCOPED_TRACE(item.name);
      EXPECT_EQ(S(window.Action(item.name)->text()), item.caption);
      EXPECT_EQ(Enabled(window, item.name), item.enabled);
    }
    EXPECT_EQ(S(window.MenuBar()->actions().front()->text()), "ファイル(&F)");
    // F5 does nothing while there is nothing to register.
    Key(Qt::Key_F5);
    // 700 is a width the check after closing can recognise. The events are processed so that the
    // resize has been handled before Esc closes the window.
    window.resize(700, 300);
    QApplication::processEvents();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
  });
  // Read after the modal run has ended, because the width is looked for as a result of closing.
  EXPECT_EQ(ReadSetting(paths_.FormIni(), "EditerSet", "Width", ""), "700");
  // Neither F5 nor Esc asked anything: with an unchanged list there is nothing to register or to
  // discard.
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());
}

TEST_F(EditSetFormTest, WithoutStoredWidthsEveryHeaderAndCellIsShownWhole) {
  Given(kThree, 1);
  for (int zoom : {1, 4}) {
    SCOPED_TRACE(zoom);
    // Set before Open, which builds the window, so that the columns are measured at this zoom
    // level.
    app_.shared.display.zoomLevel = zoom;
    Open([&](TEditSetF& window) {
      QTableView* grid = window.Grid1();
      // Cells and headings are measured with their own fonts, as the two may differ in size.
      const QFontMetrics cells(grid->font());
      const QFontMetrics headers(grid->horizontalHeader()->font());
      QAbstractItemModel* model = grid->model();
      for (int c = 0; c < model->columnCount(); ++c) {
        const int width = grid->columnWidth(c);
        // Strictly greater: a column exactly as wide as its text leaves no room for margins and
        // would fail.
        EXPECT_GT(width, headers.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString())) << c;
        for (int r = 0; r < model->rowCount(); ++r) {
          EXPECT_GT(width, cells.horizontalAdvance(model->index(r, c).data().toString())) << r << "," << c;
        }
      }
      Key(Qt::Key_Escape);
    });
  }
}

TEST_F(EditSetFormTest, KeysReadCellsRowsAndEdgesAndTheCorrectItemFollowsTheColumn) {
  Given(kThree, 2);
  int helpOpened = 0;
  Open(
      [&](TEditSetF& window) {
        // Takes up the opening speech, so that the first case is compared with what its own key
        // says.
        Said();
        // The cases form one walk: each key starts from the cell where the one before it ended, so
        // they cannot be reordered or run alone. Left and Right read the heading and the cell. Up
        // and Down read the row from the current column onward, which is why the number and tick
        // are missing while the cursor is in the name column. A key that cannot move further puts
        // the edge word in front.
        struct Case {
          Qt::Key key;
          Qt::KeyboardModifiers modifiers;
          std::string said;
          // The caption the correct item should have once the key has moved the cursor. The number
          // and tick columns offer the file chooser, and the columns to their right put their own
          // heading in the caption.
          const char* n2;
        } cases[] = {
            {Qt::Key_Right, Qt::NoModifier, "設定 ﾁｪｯｸ ﾅｼ ", "訂正(ファイル選択)       F3"},
            {Qt::Key_Right, Qt::NoModifier, "エディタ名 テキストエディタ", "エディタ名の　訂正       F3"},
            {Qt::Key_Down, Qt::NoModifier,
             "エディタ名 マイエディット ファイル名 Myedit.exe パス /opt/my ｵﾌﾟｼｮﾝ /endesc,/ro /endesc",
             "エディタ名の　訂正       F3"},
            // An empty cell is left out of a row reading.
            {Qt::Key_Down, Qt::NoModifier, "エディタ名 カテ ファイル名 kate ｵﾌﾟｼｮﾝ --block,--block",
             "エディタ名の　訂正       F3"},
            {Qt::Key_Down, Qt::NoModifier, "ｼﾀﾊｼ エディタ名 カテ ファイル名 kate ｵﾌﾟｼｮﾝ --block,--block",
             "エディタ名の　訂正       F3"},
            {Qt::Key_End, Qt::NoModifier, "ﾐｷﾞﾊｼ ｵﾌﾟｼｮﾝ --block,--block", "ｵﾌﾟｼｮﾝの　訂正       F3"},
            {Qt::Key_Right, Qt::NoModifier, "ﾐｷﾞﾊｼ ｵﾌﾟｼｮﾝ --block,--block", "ｵﾌﾟｼｮﾝの　訂正       F3"},
            {Qt::Key_Left, Qt::NoModifier, "パス ", "パスの　訂正       F3"},
            {Qt::Key_Home, Qt::NoModifier, "ﾋﾀﾞﾘﾊｼ No 3", "訂正(ファイル選択)       F3"},
            {Qt::Key_Left, Qt::NoModifier, "ﾋﾀﾞﾘﾊｼ 3", "訂正(ファイル選択)       F3"},
            {Qt::Key_Home, Qt::ControlModifier, "ﾋﾀﾞﾘﾊｼ No 1", "訂正(ファイル選択)       F3"},
            {Qt::Key_Up, Qt::NoModifier, std::string("ｳｴﾊｼ ") + kFirstRow, "訂正(ファイル選択)       F3"},
        };
        for (const Case& c : cases) {
          SCOPED_TRACE(c.said);
          Key(c.key, c.modifiers);
          EXPECT_TRUE(SaysPrimary({c.said}));
          EXPECT_EQ(S(window.Action("N2")->text()), c.n2);
        }
        Key(Qt::Key_F1);
        EXPECT_EQ(helpOpened, 1);
        // The Up key just before read this same row with the edge word in front. After help the
        // plain row is read.
        EXPECT_TRUE(SaysPrimary({kFirstRow}));
        Key(Qt::Key_Escape);
      },
      [&](QWidget*) { ++helpOpened; });
}

TEST_F(EditSetFormTest, ClearingTheActiveEditorsTickPutsItBackAndTickingMovesIt) {
  Given(kThree, 2);
  Open([&](TEditSetF& window) {
    // Row 1 holds the active editor, so the first Space clears the tick that has to come back.
    Cell(window, 1, TEditSetF::kSet);
    Said();
    Key(Qt::Key_Space);
    EXPECT_EQ(window.TickedRow(), 1);
    EXPECT_TRUE(SaysPrimary({"設定 ﾁｪｯｸ"}));
    // The ticks end up as they began, yet registering is now offered: clearing and restoring the
    // tick counts as a change.
    EXPECT_TRUE(Enabled(window, "tourokug"));
    EXPECT_TRUE(Enabled(window, "N3"));

    // Up keeps the tick column, so the next Space acts on the first editor's tick.
    Key(Qt::Key_Up);
    Said();
    Key(Qt::Key_Space);
    // The tick moves rather than being added: row 1 loses it when row 0 gets it.
    EXPECT_EQ(window.TickedRow(), 0);
    EXPECT_TRUE(SaysPrimary({"設定 ﾁｪｯｸ"}));
    // Cleared again: still the one ticked row.
    Key(Qt::Key_Space);
    EXPECT_EQ(window.TickedRow(), 0);

    dialogs_.ExpectYesNo(true, "エディタ設定を更新しますか");
    Key(Qt::Key_F5);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(app_.session.activeEditor, kThree[0]);
  // The stored number is the ticked row plus one, here 0 + 1.
  EXPECT_EQ(ReadSetting(File(), "エディタ設定", "EditerNo", ""), "1");
  // Moving the tick alters the active number alone; the editors themselves are written back as
  // they were.
  EXPECT_EQ(ReadEditorList(File()), kThree);
}

TEST_F(EditSetFormTest, AddTakesTheChosenProgramAndClosingUnregisteredAsksFirst) {
  Given(kThree, 2);
  // Taken before the window opens, to show at the end that declining to register left the file
  // untouched byte for byte.
  const std::string before = test::ReadBytes(File());
  Open([&](TEditSetF& window) {
    // An empty file name stands for a chooser left without a choice. Nothing is added, and the
    // list does not count as changed.
    dialogs_.ExpectFile("");
    Key(Qt::Key_F2);
    EXPECT_EQ(window.Rows().size(), 3u);
    EXPECT_FALSE(Enabled(window, "tourokug"));

    // A path the settings file cannot hold is refused.
    dialogs_.ExpectFile("/opt/caf\xC3\xA9/ed")
        .ExpectMessage("/opt/caf\xC3\xA9/ed には使用できない文字が含まれています");
    // The settings file is written in CP932, which has no é, so the program is turned down when it
    // is chosen and not later when the file is written.
    Key(Qt::Key_F2);
    EXPECT_EQ(window.Rows().size(), 3u);

    dialogs_.ExpectFile("/opt/tools/myeditor");
    Key(Qt::Key_F2);
    ASSERT_EQ(window.Rows().size(), 4u);
    // The chosen path is split at its last slash. "/opt/tools/myeditor" gives the folder
    // "/opt/tools" and "myeditor", which serves as both file name and editor name. The number is 3
    // + 1, and the lone comma means no option words for editing or viewing.
    EXPECT_EQ(window.Rows()[3], (ExternalEditor{4, "myeditor", "myeditor", "/opt/tools", ","}));
    // An added editor takes the tick at once, away from row 1, and the cursor moves to it.
    EXPECT_EQ(window.TickedRow(), 3);
    EXPECT_EQ(window.Grid1()->currentIndex().row(), 3);
    // The automatic setting is not offered while an added editor waits to be registered.
    EXPECT_FALSE(Enabled(window, "N5"));
    EXPECT_TRUE(Enabled(window, "tourokug"));
    EXPECT_TRUE(SaysLast("追加 4 設定 ﾁｪｯｸ  エディタ名 myeditor ファイル名 myeditor パス /opt/tools ｵﾌﾟｼｮﾝ ,"));

    // No to registering keeps everything as it is.
    dialogs_.ExpectYesNo(false, "エディタ設定を更新しますか");
    Key(Qt::Key_F5);
    EXPECT_TRUE(window.isVisible());

    dialogs_.ExpectYesNo(false, "編集中のエディタ設定を登録せずにデータ表に戻りますか");
    Key(Qt::Key_Escape);
    // Answering No to the discard question cancels the closing, and the added row is still there.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Rows().size(), 4u);
    dialogs_.ExpectYesNo(true, "編集中のエディタ設定を登録せずにデータ表に戻りますか");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(dialogs_.ShownPrompts().back().title, "破棄確認");
  EXPECT_EQ(app_.ReturnText(), "");
  EXPECT_EQ(test::ReadBytes(File()), before);
  // The tick on the new row lived in the window alone. The session keeps the old active editor
  // because nothing was registered.
  EXPECT_EQ(app_.session.activeEditor, kThree[1]);
}

TEST_F(EditSetFormTest, CorrectByColumnThroughTheChooserOrThePromptWindow) {
  // The first editor lacks a name and the second a path, to show what a newly chosen program fills
  // in and what a reading leaves out.
  const Editors editors = {{1, "", "ed", "/bin", ","}, {2, "カテ", "kate", "", ","}};
  Given(editors, 1);
  Open([&](TEditSetF& window) {
    // The number column: another program; an empty name takes its file name.
    dialogs_.ExpectFile("/usr/local/bin/vim").ExpectYesNo(true, "vimに変更しますか");
    // The cursor is still on the first cell, in the number column, so F3 leads to the file chooser
    // and then to the confirmation.
    Key(Qt::Key_F3);
    // Number and options stay as they were; file name and path come from the chosen program. The
    // name is taken from the file name because it was empty.
    EXPECT_EQ(window.Rows()[0], (ExternalEditor{1, "vim", "vim", "/usr/local/bin", ","}));
    EXPECT_TRUE(SaysLast("変更 1 設定 ﾁｪｯｸ  エディタ名 vim ファイル名 vim パス /usr/local/bin ｵﾌﾟｼｮﾝ ,"));
    EXPECT_FALSE(Enabled(window, "N5"));
    EXPECT_TRUE(Enabled(window, "tourokug"));

    // The tick column, answered No: nothing changes, the row is read.
    Cell(window, 1, TEditSetF::kSet);
    dialogs_.ExpectFile("/usr/bin/kwrite").ExpectYesNo(false, "kwriteに変更しますか");
    Key(Qt::Key_F3);
    EXPECT_EQ(window.Rows()[1], editors[1]);
    // Without the word 変更 in front, the reading tells the user that the row was not altered.
    EXPECT_TRUE(SaysLast("2 設定 ﾁｪｯｸ ﾅｼ  エディタ名 カテ ファイル名 kate ｵﾌﾟｼｮﾝ ,"));

    // The name column: the prompt window with the cell's text.
    Cell(window, 1, TEditSetF::kEditName);
    // Queued before F3, because that key press runs the prompt modally and returns only when the
    // prompt has closed.
    modals_.Push([&](QWidget& prompt) {
      auto& input = static_cast<TInputF&>(prompt);
      WaitForAnnouncement();
      EXPECT_EQ(S(input.windowTitle()), "エディタ名設定 - テスマ2");
      EXPECT_EQ(S(input.Edit1()->text()), "カテ");
      // Selects the old name so that the new text replaces it instead of being added to it.
      QTest::keyClick(input.Edit1(), Qt::Key_A, Qt::ControlModifier);
      Commit(input.Edit1(), QStringLiteral("ケイト"));
      QTest::keyClick(input.Edit1(), Qt::Key_Return);
    });
    Key(Qt::Key_F3);
    EXPECT_EQ(window.Rows()[1].name, "ケイト");
    EXPECT_TRUE(SaysLast("変更 2 設定 ﾁｪｯｸ ﾅｼ  エディタ名 ケイト ファイル名 kate ｵﾌﾟｼｮﾝ ,"));

    // The options column, the prompt left with Esc: the cell stays.
    Cell(window, 1, TEditSetF::kOption);
    modals_.Push([&](QWidget& prompt) {
      auto& input = static_cast<TInputF&>(prompt);
      // Something is typed before Esc so that the check below proves the typed text is dropped.
      QTest::keyClicks(input.Edit1(), QStringLiteral("--x"));
      QTest::keyClick(input.Edit1(), Qt::Key_Escape);
    });
    Key(Qt::Key_F3);
    EXPECT_EQ(window.Rows()[1].option, ",");

    // The file name column changes nothing.
    Cell(window, 1, TEditSetF::kFileName);
    Said();
    Key(Qt::Key_F3);
    EXPECT_EQ(window.Rows()[1].fileName, "kate");
    // The row is read even though the column cannot be corrected, so the key press is not met with
    // silence.
    EXPECT_TRUE(SaysPrimary({"2 設定 ﾁｪｯｸ ﾅｼ  エディタ名 ケイト ファイル名 kate ｵﾌﾟｼｮﾝ ,"}));

    dialogs_.ExpectYesNo(true, "エディタ設定を更新しますか");
    Key(Qt::Key_F5);
  });
  EXPECT_EQ(ReadEditorList(File()),
            (Editors{{1, "vim", "vim", "/usr/local/bin", ","}, {2, "ケイト", "kate", "", ","}}));
  // The active editor was corrected, not switched, so registering must also refresh the session's
  // copy with the new program.
  EXPECT_EQ(app_.session.activeEditor, (ExternalEditor{1, "vim", "vim", "/usr/local/bin", ","}));
}

TEST_F(EditSetFormTest, TypedValuesAreRegisteredAsStartUpReadsThemAndTheEditorMarkIsRefused) {
  Given({{1, "カテ", "kate", "", ","}}, 1);
  // Corrects one cell of row 0 through the prompt window. The column must be one whose F3 opens
  // that prompt: name, path or options.
  auto type = [&](int column, const QString& text) {
    // The window is looked up because this helper is defined outside the script. The cast holds
    // only while the settings window is the topmost modal one, so the helper must not be called
    // from inside a prompt script.
    Cell(*static_cast<TEditSetF*>(QApplication::activeModalWidget()), 0, column);
    // The text is captured by value, since the script runs later, when F3 opens the prompt.
    modals_.Push([text](QWidget& prompt) {
      auto& input = static_cast<TInputF&>(prompt);
      QTest::keyClick(input.Edit1(), Qt::Key_A, Qt::ControlModifier);
      Commit(input.Edit1(), text);
      QTest::keyClick(input.Edit1(), Qt::Key_Return);
    });
    Key(Qt::Key_F3);
  };
  Open([&](TEditSetF& window) {
    // The trailing space is there on purpose: the stored path is expected without it.
    type(TEditSetF::kPath, QStringLiteral("/usr/bin "));
    // The surrounding quotes are part of the typed text, and the stored option is expected without
    // them.
    type(TEditSetF::kOption, QStringLiteral("\"--block,--block\""));
    // Read back, it would start a second editor in this window's list.
    dialogs_.ExpectMessage("x[EditerSet2]: 「[EditerSet」を含む設定は登録できません");
    type(TEditSetF::kEditName, QStringLiteral("x[EditerSet2]"));
    // The refused name leaves the cell as it was, so the registration that follows is still valid.
    EXPECT_EQ(window.Rows()[0].name, "カテ");
    dialogs_.ExpectYesNo(true, "エディタ設定を更新しますか");
    Key(Qt::Key_F5);
  });
  const ExternalEditor stored{1, "カテ", "kate", "/usr/bin", "--block,--block"};
  EXPECT_EQ(ReadEditorList(File()), Editors{stored});
  EXPECT_EQ(app_.session.activeEditor, stored);
  // Cleared first, so that the comparison below can succeed only if the start-up reading fills it
  // in again.
  app_.session.activeEditor = {};
  EditerSetReadCon(app_);
  EXPECT_EQ(app_.session.activeEditor, stored);
}

TEST_F(EditSetFormTest, DeletingTheActiveEditorMakesTheOneAboveActive) {
  Given(kThree, 2);
  Open([&](TEditSetF& window) {
    Cell(window, 1, TEditSetF::kEditName);
    dialogs_.ExpectYesNo(false, "選択したエディタ設定を削除しますか");
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(window.Rows().size(), 3u);

    dialogs_.ExpectYesNo(true, "選択したエディタ設定を削除しますか");
    Key(Qt::Key_Delete, Qt::ControlModifier);
    // The remaining third editor still carries number 3 here. Rows are renumbered when the file is
    // written, not when one is deleted.
    EXPECT_EQ(window.Rows(), (Editors{kThree[0], kThree[2]}));
    // The deleted row held the tick, which passes to the row above, from 1 to 0, so that one
    // editor stays active.
    EXPECT_EQ(window.TickedRow(), 0);
    EXPECT_TRUE(SaysLast("１件の設定を削除しました"));
    EXPECT_TRUE(Enabled(window, "N3"));
    EXPECT_TRUE(Enabled(window, "tourokug"));

    dialogs_.ExpectYesNo(true, "エディタ設定を更新しますか");
    Key(Qt::Key_F5);
  });
  ExternalEditor kate = kThree[2];
  // In the file the editor has moved up to second place and is numbered accordingly.
  kate.number = 2;
  EXPECT_EQ(ReadEditorList(File()), (Editors{kThree[0], kate}));
  EXPECT_EQ(ReadSetting(File(), "エディタ設定", "EditerNo", ""), "1");
  EXPECT_EQ(app_.session.activeEditor, kThree[0]);
}

TEST_F(EditSetFormTest, DeletingEveryEditorLeavesNothingToDeleteOrCorrect) {
  Given({kThree[0]}, 1);
  Open([&](TEditSetF& window) {
    dialogs_.ExpectYesNo(true, "選択したエディタ設定を削除しますか");
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(window.Rows().empty());
    EXPECT_FALSE(Enabled(window, "N3"));
    // No question is queued for this second delete, as the disabled item must not ask one. F3 then
    // finds no row to correct and says so.
    Key(Qt::Key_Delete, Qt::ControlModifier);
    Key(Qt::Key_F3);
    EXPECT_TRUE(SaysLast("登録なし"));
    dialogs_.ExpectYesNo(true, "エディタ設定を更新しますか");
    // An empty list is a change like any other and can be registered.
    Key(Qt::Key_F5);
  });
  EXPECT_TRUE(ReadEditorList(File()).empty());
  // 0 means that no editor is active: the sections start at 1.
  EXPECT_EQ(ReadSetting(File(), "エディタ設定", "EditerNo", ""), "0");
  EXPECT_EQ(app_.session.activeEditor, ExternalEditor{});
}

TEST_F(EditSetFormTest, MyEditIsFoundInTheHomeTreeAndAddedWithItsOptions) {
  Given(kThree, 1);
  // The folder lies several levels down and has a space in its name, as a Windows installation
  // under wine would have.
  const fs::path folder = searchRoot / ".wine" / "drive_c" / "Program Files" / "MyEdit";
  fs::create_directories(folder);
  test::WriteBytes(folder / "MyEdit.exe", "MZ");
  Open([&](TEditSetF& window) {
    dialogs_.ExpectYesNo(true, "マイエディットを自動設定しますか");
    // Triggered through the action, because its caption names no shortcut key.
    window.Action("N5")->trigger();
    ASSERT_EQ(window.Rows().size(), 4u);
    // The name and options are fixed values, while the path is the folder where the file was
    // found. It becomes a fourth row although the list already has a Myedit.exe in another folder.
    const ExternalEditor myEdit{4, "マイエディット", "MyEdit.exe", folder.string(), "/endesc,/ro /endesc"};
    EXPECT_EQ(window.Rows()[3], myEdit);
    EXPECT_EQ(window.TickedRow(), 3);
    EXPECT_EQ(window.Grid1()->currentIndex().row(), 3);
    EXPECT_TRUE(SaysLast("マイエディットを設定しました"));
    EXPECT_FALSE(Enabled(window, "N5"));
    dialogs_.ExpectYesNo(true, "エディタ設定を更新しますか");
    Key(Qt::Key_F5);
    // Checked inside the script, which shows that the session is already up to date when the F5
    // key press returns.
    EXPECT_EQ(app_.session.activeEditor, myEdit);
  });
  // The new editor is ticked in row 3, so its stored number is 4.
  EXPECT_EQ(ReadSetting(File(), "エディタ設定", "EditerNo", ""), "4");
}

TEST_F(EditSetFormTest, MyEditNotFoundIsSaidAndNothingChanges) {
  Given(kThree, 1);
  // Gives the search a folder to walk that does not hold the program.
  fs::create_directories(searchRoot / "docs");
  Open([&](TEditSetF& window) {
    // Answering No ends it there: no message about a missing program is expected.
    dialogs_.ExpectYesNo(false, "マイエディットを自動設定しますか");
    window.Action("N5")->trigger();
    dialogs_.ExpectYesNo(true, "マイエディットを自動設定しますか").ExpectMessage("MyEdit.exeが見つかりませんでした");
    window.Action("N5")->trigger();
    EXPECT_EQ(window.Rows(), kThree);
    EXPECT_TRUE(Enabled(window, "N5"));
    // A failed search is no change, so the Esc below closes the window without the discard
    // question.
    EXPECT_FALSE(Enabled(window, "tourokug"));
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(dialogs_.ShownPrompts().back().title, "確認");
}

}  // namespace
}  // namespace tesma

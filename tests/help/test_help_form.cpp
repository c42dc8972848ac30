// The help viewer driven by keys: what it says at each move, what the text pane shows, and the check
// that the help file is there.

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>

#include "app_window_test.h"
#include "common/text_file.h"
#include "help/help_form.h"

namespace tesma {
namespace {

class HelpFormTest : public test::AppWindowTest {
 protected:
  void WriteHelp(const std::vector<std::string>& lines) { WriteTextLines(HelpFile(paths_), lines); }
  // Opens the viewer through the check, runs script in it and expects it closed afterwards.
  void Open(const std::function<void(THelpF&)>& script) {
    // The script is queued before the viewer opens, because it has to run while the window is up.
    // Each script therefore ends with the Escape that closes it.
    modals_.Push([&](QWidget& window) {
      // Without this wait a script's first SaysLast could run before the opening reading is
      // spoken.
      WaitForAnnouncement();
      auto* viewer = dynamic_cast<THelpF*>(&window);
      // A failed ASSERT leaves only this lambda, which is enough to keep the null pointer from
      // reaching script.
      ASSERT_NE(viewer, nullptr);
      script(*viewer);
    });
    OpenHelpViewer(app_, nullptr);
  }
};

TEST_F(HelpFormTest, KeysMoveThroughChaptersAndSectionsAndReadThem) {
  WriteHelp({"表紙", "■基本", "基本の説明", "◆起動", "起動の説明", "◆終了", "終了の", "説明", "■記録", "◆追加",
             "追加の説明"});
  int helps = 0;
  // Counts F1 requests that reach the hook; inside the viewer there must be none.
  app_.openHelp = [&](QWidget*) { ++helps; };
  Open([&](THelpF& v) {
    auto memo = [&] { return v.Memo()->toPlainText().toStdString(); };
    EXPECT_TRUE(SaysLast("ヘルプ 大目次　基本"));
    Key(Qt::Key_F1);
    EXPECT_EQ(helps, 0) << "the viewer opened over itself";
    EXPECT_EQ(memo(), "基本の説明");
    // The steps are one walk, each starting in the cell where the last one ended, so their order
    // matters. It begins at row 0, column 0. The first Down reaches row 1 but still says 基本, as
    // both rows belong to that chapter; Right then speaks that row's section, 終了.
    struct Step {
      Qt::Key key;
      const char* said;
      const char* shown;
    } steps[] = {
        {Qt::Key_Up, "ｳｴﾊｼ 大目次　基本", "基本の説明"},
        {Qt::Key_Down, "大目次　基本", "基本の説明"},
        {Qt::Key_Right, "小目次 終了", "終了の\n説明"},
        {Qt::Key_Right, "ﾐｷﾞﾊｼ 小目次 終了", "終了の\n説明"},
        {Qt::Key_Up, "起動", "起動の説明"},
        {Qt::Key_Down, "終了", "終了の\n説明"},
        {Qt::Key_Down, "大目次　記録 追加", "追加の説明"},
        {Qt::Key_Down, "ｼﾀﾊｼ 小目次　追加", "追加の説明"},
        {Qt::Key_Left, "大目次 記録", ""},
        {Qt::Key_Left, "ﾋﾀﾞﾘﾊｼ 大目次 記録", ""},
        {Qt::Key_Right, "小目次 追加", "追加の説明"},
    };
    for (const auto& s : steps) {
      SCOPED_TRACE(s.said);
      Key(s.key);
      EXPECT_TRUE(SaysLast(s.said));
      EXPECT_EQ(memo(), s.shown);
    }
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), v.Memo());
    EXPECT_TRUE(SaysLast("追加の説明"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), v.Grid());
    EXPECT_TRUE(SaysLast("小目次　追加"));
    // 記録 has no text of its own, so returning to its cell in column 0 speaks only the label, with
    // nothing after it.
    Key(Qt::Key_Left);
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    // Back in the chapter column: the chapter's own text.
    EXPECT_TRUE(SaysLast("大目次　"));
    // Tab goes to the text as Enter does, and back; it never moves the grid's cell unheard.
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), v.Memo());
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), v.Grid());
    EXPECT_EQ(v.Grid()->currentIndex().column(), 0);
    EXPECT_FALSE(v.Grid()->verticalHeader()->isVisible()) << "the grid has no fixed column";
    // Escape in the text only went back to the grid; here, in the grid, it closes the viewer.
    Key(Qt::Key_Escape);
  });
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());
}

TEST_F(HelpFormTest, TheTitleColumnsGrowWithTheTextSize) {
  WriteHelp({"表紙", "■データの記録", "本文", "◆データの追加", "追加の説明"});
  for (int zoom : {1, 4}) {
    SCOPED_TRACE(zoom);
    // Set before opening, and the viewer is opened anew for each zoom level.
    app_.shared.display.zoomLevel = zoom;
    Open([&](THelpF& v) {
      const int width = v.Grid()->columnWidth(0);
      if (zoom == 1) {
        EXPECT_EQ(width, 120);
      } else {
        EXPECT_GT(width, 120);
        // データの is the first four characters of the chapter title, the least that must fit. It is
        // measured in the grid's own font, so the bound follows the enlarged text.
        EXPECT_GE(width, v.Grid()->fontMetrics().horizontalAdvance(QStringLiteral("データの")));
      }
      Key(Qt::Key_Escape);
    });
  }
}

TEST_F(HelpFormTest, ChaptersWithoutSectionsShowTheFirstChapter) {
  WriteHelp({"表紙", "■一", "一の本文", "■二", "二の本文"});
  Open([&](THelpF& v) {
    EXPECT_TRUE(SaysLast("ヘルプ 大目次　一"));
    // Rows come from sections, so two chapters without any give an empty grid, and Down has
    // nowhere to go.
    EXPECT_EQ(v.Grid()->model()->rowCount(), 0);
    EXPECT_EQ(v.Memo()->toPlainText().toStdString(), "一の本文");
    Key(Qt::Key_Down);
    EXPECT_TRUE(SaysLast("登録なし"));
    Key(Qt::Key_Escape);
  });
}

TEST_F(HelpFormTest, AMissingOrUnreadableFileIsSaidAndNoViewerOpens) {
  // This test has not called WriteHelp, so the first opening meets a missing file. The second
  // finds a file whose lone 0x82 cannot be decoded.
  dialogs_.ExpectMessage("ヘルプファイル(tsm2help)がありません");
  OpenHelpViewer(app_, nullptr);
  test::WriteBytes(HelpFile(paths_), "x\r\n\x82\r\n");
  dialogs_.ExpectMessage();
  OpenHelpViewer(app_, nullptr);
  // Stops the test here if a prompt is missing, since the next line indexes the second one.
  ASSERT_EQ(dialogs_.ShownPrompts().size(), 2u);
  EXPECT_NE(dialogs_.ShownPrompts()[1].text.find("tsm2help.txt"), std::string::npos);
}

}  // namespace
}  // namespace tesma

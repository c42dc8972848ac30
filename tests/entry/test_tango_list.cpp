// The word list: "単語編集" on a real program folder, and TangoistOpen through the real choice window
// driven by keys.

#include <gtest/gtest.h>

#include <QListWidget>

#include "app_window_test.h"
#include "common/text_file.h"
#include "entry/tango_list.h"
#include "entry/word_list.h"

namespace tesma {
namespace {

class TangoListTest : public test::AppWindowTest {
 protected:
  std::filesystem::path WordFile() const { return WordListFile(paths_); }

  // TangoistOpen with the choice window driven by script, which must close it; what it offered is
  // kept in offered.
  std::string Pick(const std::function<void()>& script) {
    modals_.Push([this, script](QWidget& window) {
      WaitForAnnouncement();
      auto* list = window.findChild<QListWidget*>();
      offered.clear();
      for (int row = 0; list && row < list->count(); ++row) offered.push_back(list->item(row)->text().toStdString());
      script();
    });
    return TangoistOpen(app_, nullptr);
  }

  Lines offered;
};

TEST_F(TangoListTest, WordEditingMakesAnEmptyFileWhenThereIsNoneAndOpensIt) {
  ASSERT_FALSE(std::filesystem::exists(WordFile()));
  TangoEditCon(app_);
  EXPECT_TRUE(std::filesystem::is_regular_file(WordFile()));
  EXPECT_EQ(test::ReadBytes(WordFile()), "");
  EXPECT_EQ(shell_.opened, Lines{WordFile().string()});
  // A file of the user's is opened as it is.
  WriteTextLines(WordFile(), {"会議"});
  TangoEditCon(app_);
  EXPECT_EQ(ReadTextLines(WordFile()), Lines{"会議"});
  EXPECT_EQ(shell_.opened.size(), 2u);
}

TEST_F(TangoListTest, AMissingFileAndAFileWithoutLinesAreSaidAndNothingIsOffered) {
  dialogs_.ExpectMessage("単語ファイルがありません");
  EXPECT_EQ(TangoistOpen(app_, nullptr), "");
  test::WriteBytes(WordFile(), "");
  dialogs_.ExpectMessage("単語ファイルにデータがありません");
  EXPECT_EQ(TangoistOpen(app_, nullptr), "");
  EXPECT_EQ(modals_.Pending(), 0u);
  ASSERT_EQ(dialogs_.ShownPrompts().size(), 2u);
  EXPECT_EQ(dialogs_.ShownPrompts()[1].title, "確認");
}

TEST_F(TangoListTest, EveryLineIsOfferedInTheFilesOrderAndTheChosenOneReturned) {
  test::WriteBytes(WordFile(), "\x89\xEF\x8B\x63\r\n\r\n \x8B\xF3\x94\x92 \x93\xFC\x82\xE8 \n\x89\xEF\x8B\x63\r");
  app_.OpenMode() = "追加";
  app_.ReturnText() = "";
  struct Case {
    int down;
    bool cancel;
    const char* word;
  } cases[] = {{0, false, "会議"}, {1, false, ""}, {2, false, " 空白 入り "}, {3, false, "会議"}, {2, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.down);
    const std::string word = Pick([&] {
      for (int i = 0; i < c.down; ++i) Key(Qt::Key_Down);
      Key(c.cancel ? Qt::Key_Escape : Qt::Key_Return);
    });
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(offered, (Lines{"会議", "", " 空白 入り ", "会議"}));
    // The window that asked keeps its own mode and result.
    EXPECT_EQ(app_.OpenMode(), "追加");
    EXPECT_EQ(app_.ReturnText(), "");
  }
}

TEST_F(TangoListTest, AWordFileSavedInUtf8IsOfferedAsItWasWritten) {
  for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
    SCOPED_TRACE(bom.empty() ? "UTF-8" : "UTF-8 with a byte order mark");
    test::WriteBytes(WordFile(), bom + "会議\n打ち合わせ\n");
    EXPECT_EQ(Pick([] { Key(Qt::Key_Return); }), "会議");
    EXPECT_EQ(offered, (Lines{"会議", "打ち合わせ"}));
  }
}

TEST_F(TangoListTest, AWordFileThatIsNoShiftJisTextIsReportedNotOffered) {
  test::WriteBytes(WordFile(), "\x82\r\n");
  EXPECT_THROW(TangoistOpen(app_, nullptr), std::exception);
  EXPECT_EQ(modals_.Pending(), 0u);
}

}  // namespace
}  // namespace tesma

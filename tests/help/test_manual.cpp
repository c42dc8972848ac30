// The shipped manual: it must read as a help file and describe every item of the main window's menus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sjis.h"
#include "common/text.h"
#include "common/text_file.h"
#include "help/help_file.h"
#include "main/main_menu.h"
#include "test_support.h"

namespace tesma {
namespace {

// The name an item is known by: accelerators "(&X)" dropped, and the key written after a run of
// blanks cut off ("データ追加(&A)　　F2" is データ追加, "(&0) 標準" is 標準).
std::string MenuName(std::string caption) {
  for (std::size_t at; (at = caption.find("(&")) != std::string::npos;) {
    std::size_t close = caption.find(')', at);
    caption.erase(at, close == std::string::npos ? std::string::npos : close - at + 1);
  }
  std::string name;
  std::string_view rest = caption;
  int blanks = 0;
  for (std::size_t i = 0; i < rest.size();) {
    std::size_t start = i;
    char32_t c = NextCodePoint(rest, i);
    blanks = (c == U' ' || c == U'\u3000') ? blanks + 1 : 0;
    if (blanks == 2) break;
    name.append(rest.substr(start, i - start));
  }
  return Trim(name);
}

class ManualTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string text = test::ReadBytes(test::Resource(std::string(kHelpFileName) + kHelpFileExtension));
    book_ = new HelpBook(ReadHelpLines(SplitLines(text)));
    text_ = new std::string(std::move(text));
  }
  static void TearDownTestSuite() {
    delete book_;
    delete text_;
  }
  // The first section whose title holds the name; nullptr when there is none.
  static const HelpSection* SectionFor(const std::string& name) {
    for (const auto& s : book_->sections) {
      if (s.title.find(name) != std::string::npos) return &s;
    }
    return nullptr;
  }
  static bool ChapterFor(const std::string& name) {
    for (const auto& c : book_->chapters) {
      if (c.title.find(name) != std::string::npos) return true;
    }
    return false;
  }
  static HelpBook* book_;
  static std::string* text_;
};

HelpBook* ManualTest::book_ = nullptr;
std::string* ManualTest::text_ = nullptr;

TEST_F(ManualTest, MenuNamesAreTakenFromCaptions) {
  struct Case {
    const char* caption;
    const char* name;
  } cases[] = {
      {"データ追加(&A)　　　　　　F2", "データ追加"},
      {"データの新規作成(&N)    Ctrl+N     ", "データの新規作成"},
      {"(&0) 標準", "標準"},
      {"日間 表示(&D)", "日間 表示"},
      {"自動バックアップから復元 (&A)", "自動バックアップから復元"},
      {"何日前後(&P)マイナス1で1日前に移動", "何日前後マイナス1で1日前に移動"},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuName(c.caption), c.name) << c.caption;
}

TEST_F(ManualTest, EveryMenuItemOfTheMainWindowHasItsSection) {
  for (const MenuItemSpec& item : MainMenuItems()) {
    SCOPED_TRACE(item.name);
    if (item.kind == MenuItemKind::Generated) continue;  // data set names and fields: the user's own
    const std::string name = MenuName(InitialCaption(item, 1));
    if (name.empty()) continue;  // the version, the data folder, the choice-list titles
    if (item.kind == MenuItemKind::Menu && std::string_view(item.parent).empty()) {
      EXPECT_TRUE(ChapterFor(name)) << "no chapter for " << name;
      continue;
    }
    if (!std::string_view(item.checkGroup).empty()) {
      // A choice of a submenu is named in its menu's section.
      const HelpSection* menu = SectionFor(MenuName(FindMenuItem(item.parent)->caption));
      if (!menu) {
        ADD_FAILURE() << "no section for the menu of " << name;
        continue;
      }
      EXPECT_NE(menu->text.find(name), std::string::npos) << name << " is not in " << menu->title;
      continue;
    }
    const HelpSection* section = SectionFor(name);
    if (!section) {
      ADD_FAILURE() << "no section for " << name;
      continue;
    }
    // Items named after the view: the other views' names are in the same section.
    for (int view = 2; view <= 4 && item.captionSource == CaptionSource::ViewKind; ++view) {
      const std::string other = MenuName(InitialCaption(item, view));
      EXPECT_TRUE(section->title.find(other) != std::string::npos || section->text.find(other) != std::string::npos)
          << other << " is not in " << section->title;
    }
  }
}

// The windows the main window opens for a task of their own: each has its chapter, which quotes what
// the window says and asks, so the reader can tell the words apart when they come.
TEST_F(ManualTest, EveryTaskWindowHasAChapterWithItsOwnWords) {
  struct Case {
    const char* chapter;
    std::vector<const char*> words;
  } cases[] = {
      {"書き出しの画面",
       {"テキスト書き出し", "CSV書き出し", "書出し定義設定", "出力 ﾁｪｯｸ ﾅｼ", "個別書出", "連結書出",
        "書き出し先フォルダ設定", "保存 終わり"}},
      {"CSV取り込みの画面",
       {"CSVファイル 1行目の　選択", "項目名あり", "取り込み元", "読み込み先", "取り込みなし", "F5",
        "取り込みを実行しますか", "取り込み選択が１件もありません", "CSV書式エラー行:", "CSV時刻エラー行:"}},
      {"定義設定の画面",
       {"ﾌｨｰﾙﾄﾞ", "規定名", "ｱﾗｰﾑ", "F3", "項目移動", "定義規定", "定義を更新しますか",
        "編集中の定義設定を登録せずにデータ表に戻りますか"}},
      {"選択肢の設定の画面",
       {"の　設定", "登録なし", "F2", "ｱｸｾｽｷｰ　ｸﾘｱ", "既存", "新規", "変更", "分類設定を更新しますか",
        "編集中の分類設定を登録せずにデータ表に戻りますか"}},
      {"起動パスワード設定の画面",
       {"新規パスワードの　文字入力", "更新パスワード", "パスワードが違います", "新規パスワードを設定しますか",
        "パスワードを解除しますか"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chapter);
    std::string text;
    for (std::size_t n = 0; n < book_->chapters.size(); ++n) {
      if (book_->chapters[n].title != c.chapter) continue;
      text = book_->chapters[n].text;
      for (const auto& s : book_->sections) {
        if (s.chapter == static_cast<int>(n)) text += "\n" + s.title + "\n" + s.text;
      }
    }
    if (text.empty()) {
      ADD_FAILURE() << "no chapter " << c.chapter;
      continue;
    }
    for (const char* word : c.words) EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

TEST_F(ManualTest, TheManualReadsAsAHelpFileInShiftJis) {
  EXPECT_NO_THROW(Cp932Encode(*text_));
  ASSERT_FALSE(book_->chapters.empty());
  for (const auto& c : book_->chapters) {
    EXPECT_FALSE(c.title.empty());
    EXPECT_FALSE(c.text.empty()) << c.title;
  }
  for (const auto& s : book_->sections) EXPECT_FALSE(s.text.empty()) << s.title;
  // The maintainers' notes never reach the reader.
  for (const auto& s : book_->sections) EXPECT_EQ(s.text.find("●"), std::string::npos) << s.title;
}

}  // namespace
}  // namespace tesma

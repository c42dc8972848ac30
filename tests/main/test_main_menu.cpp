/*
 * Checks the main menu's item table as data, without building a window: the tests look items up by
 * name, parent or owner and compare their fields with values written out here. Names and parents
 * tie the table together, so several tests walk it and confirm that these links, the check group
 * numbering and the tags agree with one another. The last two tests cover captions computed from
 * the view kind, a version number or a path. The tests share no state of their own and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "main/main_menu.h"
#include "main/view_logic.h"

namespace tesma {
namespace {

// Turns a failed lookup into an exception that carries the name, so a misspelt or removed item
// fails the running test with a readable message instead of a null dereference.
const MenuItemSpec& Item(const char* name) {
  const MenuItemSpec* item = FindMenuItem(name);
  if (item == nullptr) throw std::runtime_error(std::string("no menu item ") + name);
  return *item;
}

// Keeps the order of the input, so comparing the result with a list checks the order of the items
// as well as which ones are there.
std::vector<std::string> NamesOf(const std::vector<const MenuItemSpec*>& items) {
  std::vector<std::string> names;
  for (const auto* item : items) names.emplace_back(item->name);
  return names;
}

TEST(MainMenu, TopLevelMenusComeInTheirOrder) {
  std::vector<std::string> captions;
  // An empty parent name selects the top level.
  for (const auto* item : MenuChildren("")) {
    EXPECT_EQ(item->kind, MenuItemKind::Menu) << item->name;
    captions.emplace_back(item->caption);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"ファイル(&F)", "データ編集(&E)", "抽出(&S)", "日付操作(&J)",
                                                "表示(&V)", "環境設定(&M)", "ヘルプ(&H)"}));
  EXPECT_EQ(MenuChildren("").back()->name, std::string("info"));
  EXPECT_EQ(NamesOf(MenuChildren("info")), (std::vector<std::string>{"Verinfo", "online0", "info2", "info3", "info4"}));
}

// The spacing inside captions lines the shortcut texts up; blanks are written out to make them visible.
TEST(MainMenu, CaptionsKeepTheirExactSpacing) {
  const std::string f = "\u3000";  // full-width blank
  const struct {
    const char* name;
    std::string caption;
  } cases[] = {
      {"file1", "データ追加(&A)" + f + f + f + f + f + f + "F2"},
      {"file2", "データ訂正(&U)" + std::string(12, ' ') + "F3"},
      {"file3", "データ閲覧" + std::string(12, ' ') + "Enter"},
      {"file6", "データの新規作成(&N)" + std::string(4, ' ') + "Ctrl+N" + std::string(5, ' ')},
      {"searthen4", "データ削除(&D)" + std::string(14, ' ') + "Ctrl+D" + std::string(3, ' ')},
      {"searthen5", "全データ選択(&S)" + std::string(14, ' ') + "Ctrl+A "},
      {"tyusyutu1", "データの抽出" + std::string(12, ' ')},
      {"EditOpen2", "エディタで閲覧" + std::string(5, ' ') + "Ctrl+Enter"},
      {"Show1", "表示形式(&T)" + std::string(12, ' ') + "Ctrl+F1"},
      {"Sort0", "主ソート(&S)" + std::string(7, ' ') + "Shift+F1"},
      {"kakudai1", "(&0) 標準"},
      {"hyoji2", "週間 表示(&W)"},
      {"week5", "木曜日(&S)"},
      {"SyukeiTuki12", "１２月"},
      {"Fukugen1", "自動バックアップから復元 (&A)"},
      {"tesma1Inport", "テスマ1データの取り込み(&A)"},
      {"tesma1Henkan", "テスマ１のデータの変換"},
      {"info4", "ヘルプを開く(&H)" + std::string(8, ' ') + "F1"},
  };
  // The comparison is exact, trailing blanks included: file2 needs twelve blanks before F3, and
  // file6 must still end with five after Ctrl+N.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Item(c.name).caption, c.caption);
  }
}

TEST(MainMenu, NamesAreUniqueAndEveryParentIsAMenuBeforeItsChildren) {
  std::set<std::string> seen;
  // The set holds only the names met so far, the current one included. That lets a single pass
  // find duplicates, through the failed insert, and parents that come too late, through the count
  // of the parent's name.
  for (const auto& item : MainMenuItems()) {
    SCOPED_TRACE(item.name);
    EXPECT_TRUE(seen.insert(item.name).second) << "duplicate name";
    // Top-level items have no parent to look up.
    if (std::string(item.parent).empty()) continue;
    const MenuItemSpec* parent = FindMenuItem(item.parent);
    // Stops the test here because the next check dereferences the pointer.
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->kind, MenuItemKind::Menu);
    EXPECT_TRUE(seen.count(item.parent)) << "child listed before its parent";
  }
  for (const auto& item : MainMenuItems()) {
    SCOPED_TRACE(item.name);
    // The equality works both ways: a menu without children fails, and so does an item of another
    // kind that has some.
    EXPECT_EQ(item.kind == MenuItemKind::Menu, !MenuChildren(item.name).empty());
    // An empty caption is accepted only for generated items and for those whose caption does not
    // come from the table as fixed text.
    bool needsCaption = item.captionSource == CaptionSource::Fixed && item.kind != MenuItemKind::Generated;
    EXPECT_TRUE(!needsCaption || !std::string(item.caption).empty());
  }
}

// MenuCheckCon checks prefix + i for i = 1..size: each group must be exactly those items, under one
// menu, with Tag i, since the click handlers take the new value from the Tag.
TEST(MainMenu, CheckGroupsAreNumberedByTheirTags) {
  // Maps each prefix to the size of its group; adding an item to a group means raising its number
  // here.
  const std::map<std::string, int> groups = {{"hyoji", 4},       {"week", 7},       {"color", 8}, {"kakudai", 8},
                                             {"SyukeiTuki", 12}, {"SyosaiYomi", 2}, {"FMsg", 2},  {"mycalender", 2}};
  for (const auto& [prefix, size] : groups) {
    SCOPED_TRACE(prefix);
    // The first item's parent serves as the reference for the rest of the group.
    std::string parent = Item((prefix + "1").c_str()).parent;
    for (int i = 1; i <= size; ++i) {
      const MenuItemSpec& item = Item((prefix + std::to_string(i)).c_str());
      EXPECT_EQ(item.tag, i) << item.name;
      EXPECT_EQ(item.checkGroup, prefix);
      EXPECT_EQ(item.parent, parent);
    }
    // The numbering must end at the size: with week at 7, week7 exists and week8 must not. The
    // count of children then rules out any other item under the same menu.
    EXPECT_EQ(FindMenuItem((prefix + std::to_string(size + 1)).c_str()), nullptr);
    EXPECT_EQ(MenuChildren(parent).size(), static_cast<std::size_t>(size));
  }
}

// A tag is not unique across the table, and it need not match the number in the name: file1 and
// TextOut1 both carry 1, while EditOpen1 carries 2 and EditOpen2 carries 1.
TEST(MainMenu, TagsThatSharedHandlersSwitchOn) {
  const std::map<std::string, int> tags = {
      {"file1", 1},       {"file2", 2},     {"file3", 3},        {"file4", 4},        {"file5", 5},
      {"file6", 6},       {"file7", 7},     {"TextOutView1", 8}, {"exit1", 10},       {"TextOut1", 1},
      {"TextOut2", 2},    {"TextOut3", 3},  {"tesma1Inport", 3}, {"tesma1Henkan", 0}, {"tesma1Tuika", 1},
      {"tesma1Sinki", 2}, {"searthen1", 1}, {"searthen7", 7},    {"searthen8", 8},    {"EditOpen1", 2},
      {"EditOpen2", 1},   {"Ararm1", 1},    {"Ararm2", 2},       {"calender1", 1},    {"calender2", 2},
      {"kan1", 1},        {"kan2", 2},      {"kan3", 3},         {"select_1", 1},     {"select_3", 3},
      {"Fukugen1", 1},    {"Fukugen2", 2},  {"info3", 1},        {"info4", 2},        {"hizukehen1", 1},
      {"hizukehen3", 3},  {"J1", 1},        {"J6", 6},
  };
  for (const auto& [name, tag] : tags) EXPECT_EQ(Item(name.c_str()).tag, tag) << name;
}

// A menu shortcut would take the key before the window's key handler; only extraction's F5 is one.
TEST(MainMenu, OnlyExtractionHasARealMenuShortcut) {
  // Key names inside captions are plain text and don't count here: file1 shows F2 in its caption,
  // yet its shortcut must be empty.
  for (const auto& item : MainMenuItems()) {
    if (std::string(item.name) == "tyusyutu1")
      EXPECT_STREQ(item.shortcut, "F5");
    else
      EXPECT_STREQ(item.shortcut, "") << item.name;
  }
}

TEST(MainMenu, GeneratedItemsStandAloneUnderTheirMenus) {
  for (const auto& [parent, prefix] :
       std::map<std::string, std::string>{{"file7", "SD"}, {"Sort0", "sort"}, {"subsort0", "subsort"}}) {
    SCOPED_TRACE(parent);
    auto children = MenuChildren(parent);
    // Must hold before children[0] is read; an empty list would make that access invalid.
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->kind, MenuItemKind::Generated);
    // The placeholder's name and its check group are both the bare prefix, without a number.
    EXPECT_EQ(children[0]->name, prefix);
    EXPECT_EQ(children[0]->checkGroup, prefix);
  }
}

TEST(MainMenu, OwnersNameTheModuleBehindEachItem) {
  // The closed list of owners: an item with an owner not named here fails, so a new module has to
  // be added.
  const std::set<std::string> known = {"main",
                                       "datasets",
                                       "repair",
                                       "selection",
                                       "entry",
                                       "word_list",
                                       "external_editor",
                                       "extraction",
                                       "alarms",
                                       "zodiac_calendar",
                                       "my_calendar",
                                       "definition_editor",
                                       "choice_list_editor",
                                       "password_window",
                                       "export",
                                       "csv_import",
                                       "ical_import",
                                       "previous_import",
                                       "trash",
                                       "backup",
                                       "restore",
                                       "help",
                                       "online"};
  for (const auto& item : MainMenuItems()) EXPECT_TRUE(known.count(item.owner)) << item.name << " " << item.owner;
  EXPECT_EQ(NamesOf(MenuItemsOwnedBy("extraction")), std::vector<std::string>{"tyusyutu1"});
  EXPECT_EQ(NamesOf(MenuItemsOwnedBy("datasets")), (std::vector<std::string>{"file6", "file7", "SD", "D1"}));
  EXPECT_EQ(NamesOf(MenuItemsOwnedBy("entry")), (std::vector<std::string>{"file1", "file2", "file3"}));
  for (const auto* item : MenuChildren("hensyu0")) {
    std::string name = item->name;
    // Checked in both directions: under hensyu0 the searthen items belong to selection, and no
    // item with another prefix does.
    EXPECT_EQ(name.starts_with("searthen"), std::string(item->owner) == "selection") << name;
  }
}

TEST(MainMenu, DateMoveCaptionsFollowTheView) {
  const MenuItemSpec& j3 = Item("J3");
  EXPECT_EQ(j3.captionSource, CaptionSource::ViewKind);
  // The same item moves by a week in the day view and by a year in the month view, so its caption
  // has to be asked for with the view kind.
  EXPECT_EQ(InitialCaption(j3, kDayView), "１週間前へ(&U)\u3000\u3000\u3000Ctrl+PageUp");
  EXPECT_EQ(InitialCaption(j3, kMonthView), "１年前へ(&U)\u3000\u3000  \u3000Ctrl+PageUp");
  EXPECT_EQ(InitialCaption(Item("hizukehen3"), kYearView), "本年へ戻る(&H)  Ctrl+Shift+Home");
  for (const char* name : {"hizukehen3", "J1", "J2", "J3", "J4", "J5", "J6"}) {
    // Counts through the view constants as integers, and asks only that some caption exists for
    // each value from day to year.
    for (int view = kDayView; view <= kYearView; ++view) EXPECT_FALSE(InitialCaption(Item(name), view).empty());
  }
  EXPECT_EQ(InitialCaption(Item("hizukehen2"), kYearView), "日付ジャンプ(&J)");
  EXPECT_TRUE(Item("searthen8").hiddenAtStart);
}

TEST(MainMenu, VersionAndCurrentDataCaptions) {
  // The number is split at the thousands and the rest keeps three digits: 1062 gives 1.062, 2005
  // gives 2.005 and 1100 keeps its zeros as 1.100. The date text is appended as it stands, so it
  // brings its own leading blank, and an empty one adds nothing.
  EXPECT_EQ(VersionCaption(1062, " 2012年1月11日"), "ﾊﾞｰｼﾞｮﾝ 1.062 2012年1月11日");
  EXPECT_EQ(VersionCaption(2005, ""), "ﾊﾞｰｼﾞｮﾝ 2.005");
  EXPECT_EQ(VersionCaption(1100, ""), "ﾊﾞｰｼﾞｮﾝ 1.100");
  EXPECT_EQ(CurrentDataCaption("/opt/tesma2/dat/仕事"), "現データ /opt/tesma2/dat/仕事");
}

}  // namespace
}  // namespace tesma

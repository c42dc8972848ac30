/*
 * Holds the menu bar as one constant table and answers lookups on it. Small constexpr builders
 * fill in the rows, each setting only the fields its sort of item needs and leaving the rest at
 * the defaults of MenuItemSpec. The lookups by name, parent and owner scan the table from the top
 * and hand out pointers into it, so they copy no rows and keep table order. The caption functions
 * at the end make the texts that the table cannot hold. Nothing here is written at run time, so no
 * call has to come before another.
 */
#include "main/main_menu.h"

#include <cstdio>

#include "main/view_logic.h"

namespace tesma {
namespace {

// The tag comes last and may be left out, unlike in Item and Check, where it is the third
// argument. An empty parent puts the menu on the bar itself.
constexpr MenuItemSpec Menu(const char* name, const char* caption, const char* parent, const char* owner, int tag = 0) {
  return {.name = name, .caption = caption, .tag = tag, .parent = parent, .owner = owner, .kind = MenuItemKind::Menu};
}

// Kind stays Command and the check group stays empty. A tag is not unique, even within one menu:
// file1 and searthen1 both have tag 1 under hensyu0 and differ in their owner, so a tag means
// something only together with the items it is shared out among.
constexpr MenuItemSpec Item(const char* name, const char* caption, int tag, const char* parent, const char* owner) {
  return {.name = name, .caption = caption, .tag = tag, .parent = parent, .owner = owner};
}

// A check item is a Command too; the non-empty group is what sets it apart. In the rows below the
// name is the group followed by the tag, as in "week" + 3 = "week3", so a new row should keep the
// three in step.
constexpr MenuItemSpec Check(const char* name, const char* caption, int tag, const char* parent, const char* group,
                             const char* owner = "main") {
  return {.name = name, .caption = caption, .tag = tag, .parent = parent, .checkGroup = group, .owner = owner};
}

// Items whose caption the program sets; caption is what shows until then.
constexpr MenuItemSpec RunTimeItem(const char* name, const char* caption, int tag, const char* parent,
                                   const char* owner) {
  // Designated initializers have to follow the order in which MenuItemSpec declares its fields,
  // here and in the other builders; moving a field there means reordering them, or the table no
  // longer compiles.
  return {.name = name,
          .caption = caption,
          .tag = tag,
          .parent = parent,
          .owner = owner,
          .captionSource = CaptionSource::RunTime};
}

// The caption stays empty here because InitialCaption finds it by the item's name. A new row made
// this way needs a branch there as well, or it shows no text. The owner is the default, "main".
constexpr MenuItemSpec ViewItem(const char* name, int tag) {
  return {.name = name, .tag = tag, .parent = "hizukehen0", .captionSource = CaptionSource::ViewKind};
}

// The data sets, the main sort fields and the sub sort fields: one checkable item each, named prefix + n.
constexpr MenuItemSpec Generated(const char* prefix, const char* parent, const char* owner) {
  // The prefix serves as both the row's name and its check group. The table has just this one row
  // for the whole set, so FindMenuItem("SD") finds the place holder, while a numbered name such as
  // "SD1" gives null.
  return {.name = prefix, .parent = parent, .checkGroup = prefix, .owner = owner, .kind = MenuItemKind::Generated};
}

// Names and captions marked "ours" below are not fixed by the program's form; they are our choice.
constexpr MenuItemSpec kItems[] = {
    Menu("file0", "ファイル(&F)", "", "main"),  // name ours
    Item("file6", "データの新規作成(&N)    Ctrl+N     ", 6, "file0", "datasets"),
    Menu("file7", "データの切り替え(&O)", "file0", "datasets", 7),
    Generated("SD", "file7", "datasets"),
    Item("D1", "データフォルダを開く", 0, "file0", "datasets"),
    Menu("file5", "ファイル保存(&F)", "file0", "export", 5),          // caption as the result list's own file5
    Item("TextOut1", "TEXTファイル(&T)", 1, "file5", "export"),       // name ours
    Item("TextOut2", "CSVファイル(&C)", 2, "file5", "export"),        // name ours
    Item("TextOut3", "iCalendarファイル(&I)", 3, "file5", "export"),  // name ours
    Item("TextOutView1", "ファイル保存先フォルダを開く", 8, "file0", "export"),            // name ours
    Menu("Inport0", "別のデータの取り込み(&I)", "file0", "main"),                          // name ours
    Menu("tesma1Inport", "テスマ1データの取り込み(&A)", "Inport0", "previous_import", 3),  // name ours
    Item("tesma1Henkan", "テスマ１のデータの変換", 0, "tesma1Inport", "previous_import"),  // name ours
    Item("tesma1Tuika", "現在のデータに追加", 1, "tesma1Inport", "previous_import"),       // name ours
    Item("tesma1Sinki", "新規のデータを作成", 2, "tesma1Inport", "previous_import"),       // name ours
    Item("CsvInport1", "CSVデータの取り込み(&C)", 0, "Inport0", "csv_import"),             // name ours
    Item("IcalInport1", "iCalendarデータの取り込み(&L)", 0, "Inport0", "ical_import"),     // name ours
    Item("file4", "データゴミ箱(&D)", 4, "file0", "trash"),
    Item("exit1", "テスマの終了(&X)", 10, "file0", "main"),

    Menu("hensyu0", "データ編集(&E)", "", "main"),  // name ours
    Item("file1", "データ追加(&A)　　　　　　F2", 1, "hensyu0", "entry"),
    Item("file2", "データ訂正(&U)            F3", 2, "hensyu0", "entry"),
    Item("file3", "データ閲覧            Enter", 3, "hensyu0", "entry"),
    Item("searthen1", "データ切り取り(&T)         Ctrl+X", 1, "hensyu0", "selection"),
    Item("searthen2", "データコピー(&C)            Ctrl+C", 2, "hensyu0", "selection"),
    Item("searthen3", "データ貼り付け(&P)         Ctrl+V", 3, "hensyu0", "selection"),
    Item("searthen4", "データ削除(&D)              Ctrl+D   ", 4, "hensyu0", "selection"),
    Item("searthen5", "全データ選択(&S)              Ctrl+A ", 5, "hensyu0", "selection"),
    Item("searthen6", "全データ選択解除(&K)", 6, "hensyu0", "selection"),
    Item("searthen7", "セル内容コピー", 7, "hensyu0", "selection"),
    // Shown once the url field is a column, captioned after that field.
    {.name = "searthen8",
     .caption = "アイテムを開く(&I)     Ctrl+F4",
     .tag = 8,
     .parent = "hensyu0",
     .owner = "selection",
     .captionSource = CaptionSource::RunTime,
     .hiddenAtStart = true},
    Item("EditOpen1", "エディタで訂正     Ctrl+F3", 2, "hensyu0", "external_editor"),
    Item("EditOpen2", "エディタで閲覧     Ctrl+Enter", 1, "hensyu0", "external_editor"),

    Menu("tyusyutu0", "抽出(&S)", "", "main"),  // name ours
    {.name = "tyusyutu1",
     .caption = "データの抽出            ",
     .parent = "tyusyutu0",
     .shortcut = "F5",
     .owner = "extraction"},

    Menu("hizukehen0", "日付操作(&J)", "", "main"),  // name ours
    Item("hizukehen1", "何日前後(&P)マイナス1で1日前に移動", 1, "hizukehen0", "main"),
    Item("hizukehen2", "日付ジャンプ(&J)", 2, "hizukehen0", "main"),
    ViewItem("hizukehen3", 3),
    ViewItem("J1", 1),
    ViewItem("J2", 2),
    ViewItem("J3", 3),
    ViewItem("J4", 4),
    ViewItem("J5", 5),
    ViewItem("J6", 6),

    Menu("Show0", "表示(&V)", "", "main"),
    Menu("Show1", "表示形式(&T)            Ctrl+F1", "Show0", "main"),
    Check("hyoji1", "日間 表示(&D)", 1, "Show1", "hyoji"),
    Check("hyoji2", "週間 表示(&W)", 2, "Show1", "hyoji"),
    Check("hyoji3", "月間 表示(&M)", 3, "Show1", "hyoji"),
    Check("hyoji4", "年間 表示(&Y)", 4, "Show1", "hyoji"),
    Menu("Show2", "拡大率切替(&K)          F6", "Show0", "main"),
    Check("kakudai1", "(&0) 標準", 1, "Show2", "kakudai"),
    Check("kakudai2", "(&1) 拡大1", 2, "Show2", "kakudai"),
    Check("kakudai3", "(&2) 拡大2", 3, "Show2", "kakudai"),
    Check("kakudai4", "(&3) 拡大3", 4, "Show2", "kakudai"),
    Check("kakudai5", "(&4) 拡大4", 5, "Show2", "kakudai"),
    Check("kakudai6", "(&5) 拡大5", 6, "Show2", "kakudai"),
    Check("kakudai7", "(&6) 拡大6", 7, "Show2", "kakudai"),
    Check("kakudai8", "(&7) 拡大7", 8, "Show2", "kakudai"),
    Menu("Show3", "表示色変更(&C)", "Show0", "main"),
    Check("color1", "白黒", 1, "Show3", "color"),
    Check("color2", "白黒反転", 2, "Show3", "color"),
    Check("color3", "黒黄", 3, "Show3", "color"),
    Check("color4", "黒黄反転", 4, "Show3", "color"),
    Check("color5", "黒緑", 5, "Show3", "color"),
    Check("color6", "黒緑反転", 6, "Show3", "color"),
    Check("color7", "青黄", 7, "Show3", "color"),
    Check("color8", "青黄反転", 8, "Show3", "color"),
    Menu("N3", "週間表示の基準曜日(&W)", "Show0", "main"),
    Check("week1", "日曜日(&S)", 1, "N3", "week"),
    Check("week2", "月曜日(&M)", 2, "N3", "week"),
    Check("week3", "火曜日(&T)", 3, "N3", "week"),
    Check("week4", "水曜日(&W)", 4, "N3", "week"),
    Check("week5", "木曜日(&S)", 5, "N3", "week"),
    Check("week6", "金曜日(&F)", 6, "N3", "week"),
    Check("week7", "土曜日(&S)", 7, "N3", "week"),
    Menu("SyukeiTukiHen", "年間表示の基準月(&C)", "Show0", "main"),
    Check("SyukeiTuki1", "１月", 1, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki2", "２月", 2, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki3", "３月", 3, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki4", "４月", 4, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki5", "５月", 5, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki6", "６月", 6, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki7", "７月", 7, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki8", "８月", 8, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki9", "９月", 9, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki10", "１０月", 10, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki11", "１１月", 11, "SyukeiTukiHen", "SyukeiTuki"),
    Check("SyukeiTuki12", "１２月", 12, "SyukeiTukiHen", "SyukeiTuki"),
    Menu("Sort0", "主ソート(&S)       Shift+F1", "Show0", "main"),
    Generated("sort", "Sort0", "main"),  // named "sort" + field name, Tag = position
    Menu("subsort0", "副ソート(&S)", "Show0", "main"),
    Generated("subsort", "subsort0", "main"),
    Menu("Ararm0", "アラーム設定(&A)", "Show0", "alarms"),  // name ours
    Item("Ararm2", "簡単アラーム(&E)", 2, "Ararm0", "alarms"),
    Item("Ararm1", "データアラーム(&D)", 1, "Ararm0", "alarms"),
    Menu("calender0", "カレンダー(&L)", "Show0", "main"),  // name and accelerator ours
    Item("calender1", "えとカレンダー(&C)", 1, "calender0", "zodiac_calendar"),
    Item("calender2", "マイカレンダー編集(&E)", 2, "calender0", "my_calendar"),
    Menu("calenderTitle", "マイカレンダーをタイトル表示(&T)", "calender0", "my_calendar"),  // name ours
    Check("mycalender1", "表示する", 1, "calenderTitle", "mycalender", "my_calendar"),
    Check("mycalender2", "表示しない", 2, "calenderTitle", "mycalender", "my_calendar"),

    Menu("N1", "環境設定(&M)", "", "main"),
    Item("kan1", "起動パスワード設定(&P)", 1, "N1", "password_window"),
    Item("kan2", "エディタの設定(&E)", 2, "N1", "external_editor"),
    Item("kan3", "定義設定(&D)", 3, "N1", "definition_editor"),
    Menu("kan4", "各選択設定(&S)", "N1", "choice_list_editor"),  // name ours
    // Captioned with the titles of the three choice lists.
    RunTimeItem("select_1", "", 1, "kan4", "choice_list_editor"),
    RunTimeItem("select_2", "", 2, "kan4", "choice_list_editor"),
    RunTimeItem("select_3", "", 3, "kan4", "choice_list_editor"),
    Item("tangog", "単語編集", 0, "N1", "word_list"),
    Menu("Kan5", "データ簡易読み(&Y)", "N1", "main"),
    Check("SyosaiYomi1", "する", 1, "Kan5", "SyosaiYomi"),
    Check("SyosaiYomi2", "しない", 2, "Kan5", "SyosaiYomi"),
    Menu("N4", "初回起動時に本日の予定表示(&H)", "N1", "main"),
    Check("FMsg1", "する", 1, "N4", "FMsg"),
    Check("FMsg2", "しない", 2, "N4", "FMsg"),
    Menu("ScreenReader0", "スクリーンリーダー併用(&R)", "N1", "main"),                     // name ours
    Check("ScreenReader1", "デスクトップに従う(&D)", 1, "ScreenReader0", "ScreenReader"),  // name ours
    Check("ScreenReader2", "する(&S)", 2, "ScreenReader0", "ScreenReader"),                // name ours
    Check("ScreenReader3", "しない(&N)", 3, "ScreenReader0", "ScreenReader"),              // name ours
    Menu("BackUp0", "バックアップ・復元・データ整理(&B)", "N1", "main"),                   // name ours
    Item("BackUp1", "バックアップ", 0, "BackUp0", "backup"),                               // name ours
    Item("Fukugen1", "自動バックアップから復元 (&A)", 1, "BackUp0", "restore"),            // name ours
    Item("Fukugen2", "手動バックアップから復元 (&M)", 2, "BackUp0", "restore"),            // name ours
    Item("Menteg", "メンテナンス", 0, "BackUp0", "repair"),

    Menu("info", "ヘルプ(&H)", "", "main"),  // caption ours
    RunTimeItem("Verinfo", "", 0, "info", "main"),
    // Contact and online services: every name below it but online0 and MailOut, and every caption, ours.
    Menu("online0", "オンラインサービス(&O)", "info", "online"),
    Menu("MailOut", "お問い合わせメール(&M)", "online0", "online"),
    Item("MailSend1", "お問い合わせメールの作成(&S)", 0, "MailOut", "online"),
    Item("MailAccount1", "メールアカウントの設定(&A)", 0, "MailOut", "online"),
    Item("ProgramDownload1", "プログラムの更新(&P)", 0, "online0", "online"),
    Item("HelpDownload1", "ヘルプの更新(&H)", 0, "online0", "online"),
    RunTimeItem("info2", "", 0, "info", "main"),
    Item("info3", "ヘルプテキストファイルを開く(&M)", 1, "info", "help"),
    Item("info4", "ヘルプを開く(&H)        F1", 2, "info", "help"),
};

}  // namespace

// The table has static storage, so the span, and the row pointers given out by the functions
// below, stay valid for the whole run.
std::span<const MenuItemSpec> MainMenuItems() { return kItems; }

// Names are matched exactly, with case: "kan4" and "Kan5" are both spelled as in the table, and
// "Kan4" finds nothing. An unknown or empty name gives null. The first match wins, so a second row
// with the same name could never be reached from here.
const MenuItemSpec* FindMenuItem(std::string_view name) {
  for (const auto& item : kItems) {
    // The string_view on the left makes this a comparison of characters; two plain char pointers
    // would be compared by address.
    if (name == item.name) return &item;
  }
  return nullptr;
}

namespace {

// The shared scan behind MenuChildren and MenuItemsOwnedBy. The predicate is used only during the
// call, so it may hold a view of the caller's string. If no row fits, the result is an empty
// vector.
template <typename Pred>
std::vector<const MenuItemSpec*> ItemsWhere(Pred pred) {
  std::vector<const MenuItemSpec*> items;
  // The loop variable has to be a reference: its address is kept in the result, and the address of
  // a copy would dangle after each step.
  for (const auto& item : kItems) {
    if (pred(item)) items.push_back(&item);
  }
  return items;
}

}  // namespace

// Goes one level deep: "calender0" gives calender1, calender2 and calenderTitle, but mycalender1
// and mycalender2 come only when asked for "calenderTitle". A caller that wants the whole tree
// repeats the call for each item of kind Menu. Place holders are returned like other rows, so
// "file7" gives the single row "SD". An item without children, or an unknown name, gives an empty
// vector.
std::vector<const MenuItemSpec*> MenuChildren(std::string_view parent) {
  return ItemsWhere([parent](const MenuItemSpec& item) { return parent == item.parent; });
}

// Collects from the whole bar, submenus included: "external_editor" gives EditOpen1 and EditOpen2
// from the edit menu and kan2 from the settings menu, and "alarms" gives the menu Ararm0 along
// with its two items. A menu and its children may have different owners, as Inport0 does, so an
// owner's list need not cover a whole submenu.
std::vector<const MenuItemSpec*> MenuItemsOwnedBy(std::string_view owner) {
  return ItemsWhere([owner](const MenuItemSpec& item) { return owner == item.owner; });
}

std::string InitialCaption(const MenuItemSpec& item, int viewKind) {
  // Fixed and run-time items leave here with the table's text, whatever viewKind is. For a
  // run-time item that is the text shown until the program sets another: empty for Verinfo, but a
  // real caption for searthen8.
  if (item.captionSource != CaptionSource::ViewKind) return item.caption;
  // One call makes the captions of all the view-dependent items, and the branches below pick one
  // of them. viewKind is passed on as given.
  MoveMenuCaptions c = HyojiYosik(viewKind);
  std::string_view name = item.name;
  if (name == "hizukehen3") return c.hizukehen3;
  if (name == "J1") return c.j1;
  if (name == "J2") return c.j2;
  if (name == "J3") return c.j3;
  if (name == "J4") return c.j4;
  if (name == "J5") return c.j5;
  if (name == "J6") return c.j6;
  // Reached by a view-dependent row whose name has no branch above. The rows made by ViewItem all
  // have one, so this matters when a row is added.
  return item.caption;
}

// The number is taken as thousands and a remainder: 2015 gives 2015 / 1000 = 2 and 2015 % 1000 =
// 15, shown as "2.015".
std::string VersionCaption(int programVersion, std::string_view releaseDateText) {
  char number[32];
  // The remainder is padded to three digits; without that, 1005 would read "1.5" and look newer
  // than 1050 as "1.50". The buffer has room for the digits of any int.
  std::snprintf(number, sizeof number, "%d.%03d", programVersion / 1000, programVersion % 1000);
  std::string caption = "ﾊﾞｰｼﾞｮﾝ ";
  caption += number;
  // Added as it is, so the space between number and date has to come with the text. An empty text
  // leaves the number alone at the end.
  caption += releaseDateText;
  return caption;
}

std::string CurrentDataCaption(const std::filesystem::path& dataFolder) {
  std::string caption = "現データ ";
  // On POSIX systems string() gives the path's bytes as they are stored, without conversion. An
  // empty path leaves just the label and its trailing space.
  caption += dataFolder.string();
  return caption;
}

}  // namespace tesma

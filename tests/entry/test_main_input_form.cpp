// The entry window as a user drives it: rows from the definitions of a real data set, keys and
// input-method commits, scripted boxes, recorded speech, and the entry read back from YoteiTable.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <functional>
#include <optional>

#include "app_window_test.h"
#include "common/text.h"
#include "common/text_file.h"
#include "entry/main_input_form.h"
#include "entry/tango_list.h"
#include "entry/word_list.h"
#include "speech/display_scheme.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

// Drives the entry window from opening to closing and compares what it shows, says and stores. An
// entry goes in through session.inputData, RunEntryWindow shows it modally, and a script queued on
// modals_ presses the keys; after a save, inputData.idNo names the row that Stored reads back from
// YoteiTable. Rows come from the item definitions and choice lists held by store_, so both have to
// be loaded before Run. Boxes, files and clipboard contents are prepared ahead of the key that
// needs them. A changed entry asks before it is dropped, which is why many scripts end with one
// more scripted Yes.
QString Q(const char* text) { return QString::fromUtf8(text); }
std::string S(const QString& text) { return text.toStdString(); }

// The same text is expected from both checks of a time, the one on Enter in its row and the one on
// saving.
constexpr char kTimeMessage[] = "時間は0時0分から23時59分までにして下さい";

// The default definitions give these rows, in this order.
const std::vector<std::string> kDefaultRows = {"timeline", "time1",   "time2",   "koumoku1", "koumoku2", "koumoku3",
                                               "url",      "select1", "select2", "select3",  "memo"};

class EntryFormTest : public test::AppWindowTest {
 protected:
  using Script = std::function<void(TMainInputF&)>;

  void SetUp() override {
    AppWindowTest::SetUp();
    UseShippedDefinitions();
    OpenDataSet("テスト");
    ASSERT_TRUE(store_.LoadDefinitions());
    store_.LoadChoiceLists();
    // A new entry is an empty inputData that carries nothing but its day. The day is one number in
    // the order year, month, day, so 20240506 is shown as 2024年 5月 6日.
    app_.session.inputData = {};
    app_.session.inputData.timeline = 20240506;
  }

  // The data set's own kihon.dat: one definition per item (the text after "=").
  void UseDefinitions(const std::vector<std::string>& definitions) {
    // Items are numbered from 1 in the order given, which is also the order of the rows. The sixth
    // value of a definition decides if the item gets a row: "memo,メモ,,0,1,0,1,0" gets none, and
    // with a 1 in that place it does.
    std::vector<std::string> lines{"[定義]"};
    for (std::size_t i = 0; i < definitions.size(); ++i) lines.push_back(std::to_string(i + 1) + "=" + definitions[i]);
    lines.push_back("[定義終わり]");
    WriteTextLines(store_.DataFolder() / "kihon.dat", lines);
    // A failed ASSERT leaves only this helper, so the calling test would still go on to its next
    // step.
    ASSERT_TRUE(store_.LoadDefinitions());
  }

  void AddChoice(int list, int id, const char* text, const char* key, bool shown) {
    // The id is used as the sort number too, so choices are offered in the order of their ids.
    store_.M1db().Execute(
        "INSERT INTO SelectTable (id, selectSyu, SortNo, SelectStr, key, HyojiChk) VALUES (?, ?, ?, ?, ?, ?)",
        {Value(id), Value(list), Value(id), Value(text), Value(key), Value(shown ? 1 : 0)});
    // The row was written past store_ by plain SQL, so the lists loaded in SetUp have to be read
    // again.
    store_.LoadChoiceLists();
  }

  // An entry in YoteiTable; returns its id.
  std::int32_t StoreEntry(std::int32_t day, const char* time1, const char* subject, const char* item4, int select1,
                          const char* memo) {
    // *time1 tests the first character: "1015" is stored as the number 1015, while "" is stored as
    // NULL. A 0 in its place would come back from Stored as the time "0" and not as an empty one.
    store_.M1db().Execute(
        "INSERT INTO YoteiTable (timeline, time1, koumoku1, koumoku4, select1, select2, select3, URL, Memo, DelChk) "
        "VALUES (?, ?, ?, ?, ?, 0, 0, '', ?, 0)",
        {Value(day), *time1 ? Value(ToInt(time1)) : Value(), Value(subject), Value(item4), Value(select1),
         Value(memo)});
    return static_cast<std::int32_t>(store_.M1db().LastInsertId());
  }

  // A row of YoteiTable as the main window puts it into InputData; nullopt when there is none.
  std::optional<ItiranType> Stored(std::int32_t idNo) {
    Rows rows = store_.M1db().Select("SELECT * FROM YoteiTable WHERE idNo=?", {Value(idNo)});
    if (rows.Eof()) return std::nullopt;
    auto text = [&](const char* field) { return VariantText(rows.Field(field), ""); };
    auto number = [&](const char* field) { return static_cast<std::int32_t>(VariantInt(rows.Field(field), 0)); };
    // NULL becomes an empty text and 0 becomes "0", so no time and midnight stay apart. Leading
    // zeros do not survive the number: a typed 0930 is read back as "930".
    auto time = [&](const char* field) {
      Value v = rows.Field(field);
      return v.IsNull() ? std::string() : std::to_string(VariantInt(v, 0));
    };
    ItiranType e;
    e.idNo = number("idNo");
    e.timeline = number("timeline");
    e.time1 = time("time1");
    e.time2 = time("time2");
    // Columns count from 1 and the array from 0, so koumoku4 is found at koumoku[3].
    for (int n = 1; n <= 10; ++n)
      e.koumoku[static_cast<std::size_t>(n - 1)] = text(("koumoku" + std::to_string(n)).c_str());
    for (int n = 1; n <= 3; ++n)
      e.select[static_cast<std::size_t>(n - 1)] = number(("select" + std::to_string(n)).c_str());
    e.URL = text("URL");
    e.Memo = text("Memo");
    return e;
  }
  // Stored turns a NULL memo into an empty text, so telling the two apart needs a query of its
  // own.
  bool MemoIsNull(std::int32_t idNo) {
    return store_.M1db().Select("SELECT Memo FROM YoteiTable WHERE idNo=?", {Value(idNo)}).IsNullAt(0, 0);
  }
  // Every row counts, whatever its DelChk says.
  int EntryCount() {
    return static_cast<int>(VariantInt(store_.M1db().Select("SELECT count(*) FROM YoteiTable").At(0, 0), 0));
  }

  // Opens the entry window the way the main window does and runs script while it is on the screen.
  bool Run(const std::string& mode, const Script& script) {
    // The script is queued first because RunEntryWindow returns only after the window has closed.
    // Waiting for the announcement lets a script begin by checking what was said on opening.
    modals_.Push([&](QWidget& window) {
      WaitForAnnouncement();
      script(static_cast<TMainInputF&>(window));
    });
    // True when the entry was stored, false when the window was left without saving. The hooks are
    // passed as the test has set them; by default there is no memo editor among them.
    return RunEntryWindow(app_, nullptr, mode, hooks);
  }
  // Opens an entry of the table.
  bool RunStored(std::int32_t idNo, const std::string& mode, const Script& script) {
    // idNo has to name an existing row, since the result of Stored is dereferenced here.
    app_.session.inputData = *Stored(idNo);
    return Run(mode, script);
  }

  // Tabs until the row's control has the focus.
  static void TabTo(TMainInputF& window, const std::string& field) {
    const TMainInputF::InputType* row = window.RowOf(field);
    ASSERT_TRUE(row && row->control) << field;
    // The bound ends the loop when Tab never reaches the row; the default window has 11 rows, so
    // 40 presses go round more than once. When the row already has the focus no key is pressed,
    // and then nothing new is said either.
    for (int i = 0; i < 40 && QApplication::focusWidget() != row->control; ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row->control) << field;
  }
  static QWidget* Focus() { return QApplication::focusWidget(); }
  static std::string Text(TMainInputF& window, const std::string& field) { return S(window.EditOf(field)->text()); }
  static bool Enabled(TMainInputF& window, const char* item) { return window.Action(item)->isEnabled(); }

  EntryWindowHooks hooks;
};

// ---- rows, widths, input methods and menus ----

TEST_F(EntryFormTest, RowsAreBuiltFromTheDefinitionsFlaggedForInput) {
  // The widths, the memo height and the font size expected below belong to zoom level 3.
  app_.shared.display.zoomLevel = 3;
  Run("追加", [&](TMainInputF& w) {
    std::vector<std::string> fields;
    for (const auto& row : w.Rows()) fields.push_back(row.fieldName);
    EXPECT_EQ(fields, kDefaultRows);
    EXPECT_EQ(w.RowOf("koumoku4"), nullptr);  // not flagged for input
    using Kind = TMainInputF::RowKind;
    struct Case {
      const char* field;
      Kind kind;
      // Each kind of row counts its own controls. The url row is the seventh text field and so has
      // 7, select1 starts again at 1 as the first choice row, and the memo has 0.
      int index;
      int width;  // 0: stretched to the window
    } cases[] = {
        {"timeline", Kind::Edit, 1, 200}, {"time1", Kind::Edit, 2, 120}, {"time2", Kind::Edit, 3, 120},
        {"koumoku1", Kind::Edit, 4, 0},   {"url", Kind::Edit, 7, 0},     {"select1", Kind::Combo, 1, 220},
        {"select3", Kind::Combo, 3, 220}, {"memo", Kind::Memo, 0, 0},
    };
    const int panelWidth = w.RowOf("timeline")->control->parentWidget()->width();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.field);
      const TMainInputF::InputType* row = w.RowOf(c.field);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->kind, c.kind);
      EXPECT_EQ(row->controlIndex, c.index);
      EXPECT_EQ(row->control->x(), 125);
      // A stretched control begins at 125 and leaves 30 free on the right. In a panel 1000 wide
      // that would be 1000 - 125 - 30 = 845.
      EXPECT_EQ(row->control->width(), c.width ? c.width : panelWidth - 125 - 30);
      EXPECT_EQ(row->label->geometry().left(), 20);
      EXPECT_EQ(row->label->width(), 100);
      EXPECT_EQ(row->label->font().pointSize(), 12);
      EXPECT_TRUE(row->label->alignment() & Qt::AlignRight);
      EXPECT_EQ(row->label->y(), row->control->y());
      // The memo is left out because its height follows the zoom level and not the row height.
      if (c.kind != Kind::Memo) {
        EXPECT_EQ(row->control->height(), w.Conventions().RowHeight());
      }
    }
    EXPECT_EQ(w.RowOf("koumoku1")->label->text(), Q("件名"));
    EXPECT_EQ(w.Memo()->height(), 400);
    EXPECT_EQ(w.Memo()->font().pointSize(), FontSize(3));
    EXPECT_EQ(w.RowOf("time2")->control->y() - w.RowOf("time1")->control->y(), w.Conventions().RowHeight() + 10);
    // The date row is shown, never typed; the input method follows each definition's flag.
    EXPECT_TRUE(w.EditOf("timeline")->isReadOnly());
    EXPECT_FALSE(w.EditOf("koumoku1")->isReadOnly());
    EXPECT_EQ(w.EditOf("koumoku1")->inputMethodHints(), Qt::ImhNone);
    EXPECT_EQ(w.EditOf("url")->inputMethodHints(), Qt::ImhPreferLatin);
    EXPECT_EQ(w.EditOf("time1")->inputMethodHints(), Qt::ImhDigitsOnly | Qt::ImhPreferLatin);
    EXPECT_EQ(w.Memo()->inputMethodHints(), Qt::ImhNone);
    // With input methods off on a choice row, letters reach it as plain key presses, and its
    // access keys depend on that.
    EXPECT_FALSE(w.ComboOf("select1")->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(w.Memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    Key(Qt::Key_Escape);
  });
}

// The shipped definitions have no idno row, so a set of five items is used that shows each width
// in question together with the memo height. Levels 1, 5 and 8 are spot checks; level 3 is covered
// by the test before.
TEST_F(EntryFormTest, WidthsAndTheMemoHeightFollowTheZoomLevel) {
  UseDefinitions({"idno,番号,,0,0,1,0,0", "timeline,日付,,1,0,1,1,1", "time1,開始時刻,,1,0,1,1,1",
                  "select2,分類2,,0,0,1,1,0", "memo,メモ,,0,1,1,1,0"});
  struct Case {
    int zoom;
    int idno, timeline, time, select, memo;
  } cases[] = {{1, 50, 120, 64, 140, 200}, {5, 80, 312, 170, 280, 600}, {8, 180, 720, 300, 600, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    // Set before each Run, so that a window is built with this level from the start.
    app_.shared.display.zoomLevel = c.zoom;
    Run("追加", [&](TMainInputF& w) {
      EXPECT_EQ(w.EditOf("idno")->width(), c.idno);
      // At least as wide as given, and wider where the date would not show whole in the program's font.
      QLineEdit* date = w.EditOf("timeline");
      EXPECT_GE(date->width(), c.timeline);
      EXPECT_GE(date->contentsRect().width(), date->fontMetrics().horizontalAdvance(date->text()));
      EXPECT_EQ(w.EditOf("time1")->width(), c.time);
      EXPECT_EQ(w.ComboOf("select2")->width(), c.select);
      EXPECT_EQ(w.Memo()->height(), c.memo);
      EXPECT_EQ(w.EditOf("time1")->font().pointSize(), FontSize(c.zoom));
      Key(Qt::Key_Escape);
    });
  }
}

TEST_F(EntryFormTest, AMemoRowPushesTheRowsAfterItDownAndUnknownFieldsGetALabelOnly) {
  UseDefinitions({"koumoku1,件名,,1,1,1,1,1", "memo,メモ,,0,1,1,1,0", "bogus,謎,,1,0,1,0,0", "idno,番号,,0,0,1,0,0"});
  app_.session.inputData.idNo = 0;
  Run("追加", [&](TMainInputF& w) {
    ASSERT_EQ(w.Rows().size(), 4u);
    const TMainInputF::InputType& bogus = w.Rows()[2];
    EXPECT_EQ(bogus.kind, TMainInputF::RowKind::None);
    EXPECT_EQ(bogus.control, nullptr);
    EXPECT_EQ(bogus.label->text(), Q("謎"));
    // The memo is taller than a single row, so the next label is measured from the memo's bottom
    // edge. The usual step of one row height plus 10 would put it on top of the memo.
    EXPECT_GE(bogus.label->y(), w.Memo()->geometry().bottom() + 10);
    EXPECT_EQ(w.EditOf("idno")->width(), 50);
    EXPECT_EQ(Text(w, "idno"), "");  // a new entry has no number yet
    EXPECT_TRUE(w.EditOf("idno")->isReadOnly());
    // Without a url row the two commands for it are hidden, not merely disabled as they are on the
    // other rows of a window that has one.
    EXPECT_FALSE(w.Action("Item1")->isVisible());
    EXPECT_FALSE(w.Action("sansyog")->isVisible());
    Key(Qt::Key_Escape);
  });
}

TEST_F(EntryFormTest, WithNoRowFlaggedForInputNothingCanBeSaved) {
  // Both items have 0 as their sixth value, so the window opens without any row.
  UseDefinitions({"koumoku1,件名,,1,1,0,1,1", "memo,メモ,,0,1,0,1,0"});
  const bool stored = Run("追加", [&](TMainInputF& w) {
    EXPECT_TRUE(w.Rows().empty());
    // There is no mode or caption of a row to add, so the announcement is this one word.
    EXPECT_TRUE(SaysPrimary({"入力"}));
    // No question is scripted for this key: F5 has to be ignored before it gets as far as asking.
    Key(Qt::Key_F5);
    EXPECT_FALSE(Enabled(w, "tourokug"));
    EXPECT_TRUE(w.isVisible());
    Key(Qt::Key_Escape);
  });
  EXPECT_FALSE(stored);
  EXPECT_EQ(EntryCount(), 0);
}

TEST_F(EntryFormTest, FocusAnnouncementsCaptionsAndMenusFollowTheRow) {
  Run("追加", [&](TMainInputF& w) {
    EXPECT_TRUE(SaysPrimary({"追加 日付 2024年 5月 6日"}));
    EXPECT_EQ(w.windowTitle(), Q("追加 日付"));
    // Rows are counted from 1 here, while Rows() is indexed from 0.
    EXPECT_EQ(w.CurrentRow(), 1);
    EXPECT_FALSE(Enabled(w, "teiseig"));
    EXPECT_FALSE(Enabled(w, "tourokug"));
    EXPECT_TRUE(Enabled(w, "Exit1"));
    EXPECT_EQ(w.Action("Item1")->text(), Q("URLを開く      Ctrl+F4"));
    EXPECT_EQ(w.Action("sansyog")->text(), Q("URLを参照      Shift+F4"));
    EXPECT_EQ(w.Action("EditOpen1")->text(), Q("エディタで訂正    Ctrl+F3"));
    struct Case {
      const char* field;
      const char* said;
      bool edit, sansyo, tango, item, editor;
    } cases[] = {
        {"time1", "追加 開始時刻 の　文字入力 ", true, false, false, false, false},
        {"koumoku1", "追加 件名 の　文字入力 ", true, false, true, false, false},
        {"url", "追加 URL の　文字入力 ", true, true, false, true, false},
        {"select1", "追加 分類1 の　選択 登録なし", false, false, false, false, false},
        {"memo", "追加 メモ の　文字入力 ", true, false, true, false, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.field);
      TabTo(w, c.field);
      // Rows lying between two cases speak too as the focus passes them, so only the last line is
      // compared.
      EXPECT_TRUE(SaysLast(c.said));
      EXPECT_EQ(S(w.windowTitle()), std::string("追加 ") + S(w.RowOf(c.field)->label->text()));
      EXPECT_EQ(w.Action("edit")->isEnabled(), c.edit);
      EXPECT_EQ(Enabled(w, "sansyog"), c.sansyo);
      EXPECT_EQ(Enabled(w, "tangog"), c.tango);
      EXPECT_EQ(Enabled(w, "Item1"), c.item);
      EXPECT_EQ(Enabled(w, "EditOpen1"), c.editor);
    }
    // The memo row says the line of the caret.
    Commit("一行目");
    Key(Qt::Key_Return);
    Commit("二行目");
    // Leaving and coming back makes the memo speak again. The caret is still on the second line,
    // so 二行目 is said and the first line is not.
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    Said();
    TabTo(w, "memo");
    EXPECT_TRUE(SaysPrimary({"追加 メモ の　文字入力 二行目"}));
    // The committed memo counts as a change, so Escape asks before closing.
    dialogs_.ExpectYesNo(true, "編集中のデータを登録せずにデータ表に戻りますか");
    Key(Qt::Key_Escape);
  });
}

// Beside a screen reader, which reads each row by its label and value, a Tab says nothing of ours; the
// window's caption still follows the row, and a choice row's label is the screen reader's name for it.
TEST_F(EntryFormTest, BesideAScreenReaderATabSaysNothingOfItsOwn) {
  app_.shared.screenReaderAlongside = true;
  Run("追加", [&](TMainInputF& w) {
    // timeline comes last because the window opens on it: TabTo would press no key there, and the
    // silence would prove nothing.
    for (const char* field : {"time1", "koumoku1", "select1", "memo", "timeline"}) {
      SCOPED_TRACE(field);
      Said();
      TabTo(w, field);
      const Lines said = Said();
      // Both speech paths are compared, so neither may repeat what the screen reader already says.
      EXPECT_EQ(PrimaryOf(said), Lines{});
      EXPECT_EQ(SecondOf(said), Lines{});
      EXPECT_EQ(S(w.windowTitle()), "追加 " + w.RowOf(field)->caption);
    }
    QAccessibleInterface* choice = QAccessible::queryAccessibleInterface(w.RowOf("select1")->control);
    ASSERT_NE(choice, nullptr);
    const auto labels = choice->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), Q("分類1"));
    Key(Qt::Key_Escape);
  });
}

TEST_F(EntryFormTest, KeysThatCannotChangeTheDateRowSayNothingWhileArrowsStillRead) {
  Run("追加", [&](TMainInputF& w) {
    TabTo(w, "timeline");
    const QString before = w.EditOf("timeline")->text();
    Said();
    // Digits and deletions are tried on the read-only field. The second speech path has to keep
    // quiet, as an echo would claim a change that did not happen.
    for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_Backspace, Qt::Key_Delete}) Key(key);
    EXPECT_EQ(w.EditOf("timeline")->text(), before);
    EXPECT_EQ(SecondOf(Said()), Lines{});
    // Moving the caret still works in a read-only field, and the character it reaches is read out.
    Key(Qt::Key_Home);
    Key(Qt::Key_Right);
    EXPECT_NE(SecondOf(Said()), Lines{});
    Key(Qt::Key_Escape);
  });
}

TEST_F(EntryFormTest, EditOperationsAreEnabledByTheRowTheSelectionAndTheClipboard) {
  Run("追加", [&](TMainInputF& w) {
    Said();
    // A filled clipboard makes sure that the disabled paste on the date row comes from the row
    // being read-only.
    QGuiApplication::clipboard()->setText(Q("貼る"));
    // The date row is read-only: copy what is selected, never cut or paste.
    QLineEdit* date = w.EditOf("timeline");
    date->selectAll();
    EXPECT_TRUE(Enabled(w, "Copy1"));
    EXPECT_FALSE(Enabled(w, "Cut1"));
    EXPECT_FALSE(Enabled(w, "Paste1"));
    // The whole text is already selected, so there is nothing left to select. The same happens on
    // koumoku1 after Ctrl+A.
    EXPECT_FALSE(Enabled(w, "All1"));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("2024年 5月 6日"));
    EXPECT_TRUE(SaysPrimary({"コピー"}));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(date->text(), Q("2024年 5月 6日"));
    EXPECT_TRUE(SaysPrimary({}));  // not enabled: nothing done, nothing said

    TabTo(w, "koumoku1");
    Commit("会議");
    Said();
    EXPECT_FALSE(Enabled(w, "Copy1"));
    EXPECT_TRUE(Enabled(w, "Paste1"));
    EXPECT_TRUE(Enabled(w, "All1"));
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.EditOf("koumoku1")->selectedText(), Q("会議"));
    EXPECT_TRUE(Enabled(w, "Cut1"));
    EXPECT_FALSE(Enabled(w, "All1"));
    EXPECT_TRUE(SaysPrimary({"全て選択"}));
    // The menu acts on the row's field as the keys do.
    w.Action("Cut1")->trigger();
    EXPECT_EQ(Text(w, "koumoku1"), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("会議"));
    EXPECT_TRUE(SaysPrimary({"切り取り"}));
    w.Action("Paste1")->trigger();
    EXPECT_EQ(Text(w, "koumoku1"), "会議");
    EXPECT_TRUE(SaysPrimary({"貼り付け"}));

    // time1 can be edited, so with the clipboard emptied its content is the only reason left for
    // paste to be disabled.
    QGuiApplication::clipboard()->clear();
    TabTo(w, "time1");
    EXPECT_FALSE(Enabled(w, "Paste1"));
    // Cutting and pasting touched koumoku1, so the entry counts as changed and closing it asks
    // first.
    dialogs_.ExpectYesNo(true);
    Key(Qt::Key_Escape);
  });
}

// ---- adding and correcting ----

TEST_F(EntryFormTest, TypingThenF5AndYesStoresTheEntryOnTheGivenDay) {
  AddChoice(1, 1, "仕事", "S", true);
  AddChoice(1, 2, "私用", "P", true);
  const bool stored = Run("追加", [&](TMainInputF& w) {
    Said();
    TabTo(w, "time1");
    Type("930");
    TabTo(w, "koumoku1");
    Commit("定例会議");
    EXPECT_TRUE(Enabled(w, "tourokug"));
    TabTo(w, "select1");
    Said();
    // The row starts on 登録なし, the item for no choice. The first Down reaches 仕事 with id 1 and the
    // second 私用 with id 2, which is the 2 stored at the end.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_TRUE(SaysSecond({"SECOND\t仕事", "SECOND\t私用"}));  // each choice said at once, nothing again on release
    TabTo(w, "memo");
    Commit("資料");
    Key(Qt::Key_Return);
    Commit("持参");
    dialogs_.ExpectYesNo(true, "編集中のデータを登録しますか");
    Key(Qt::Key_F5);
    EXPECT_FALSE(w.isVisible());
  });
  EXPECT_TRUE(stored);
  EXPECT_EQ(app_.ReturnText(), "変更");
  ASSERT_EQ(EntryCount(), 1);
  const ItiranType& data = app_.session.inputData;
  // Saving writes the number of the new row into inputData, which went in without one; the lookup
  // below relies on it.
  EXPECT_GT(data.idNo, 0);
  std::optional<ItiranType> e = Stored(data.idNo);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->timeline, 20240506);
  EXPECT_EQ(e->time1, "930");
  EXPECT_EQ(e->time2, "");  // stored as NULL
  EXPECT_EQ(e->koumoku[0], "定例会議");
  EXPECT_EQ(e->koumoku[1], "");
  EXPECT_EQ(e->select, (std::array<std::int32_t, 3>{2, 0, 0}));
  // The line break typed with Enter is stored as CR LF, although the memo field itself holds a
  // single newline.
  EXPECT_EQ(e->Memo, "資料\r\n持参");
  // The fallback is -1, so a NULL in DelChk would fail here and not pass as 0.
  EXPECT_EQ(VariantInt(store_.M1db().Select("SELECT DelChk FROM YoteiTable").At(0, 0), -1), 0);
}

TEST_F(EntryFormTest, AnsweringNoToTheSaveQuestionKeepsTheWindowOpen) {
  Run("追加", [&](TMainInputF& w) {
    TabTo(w, "koumoku1");
    Commit("会議");
    // The question is answered with No, so nothing may be written and the window has to stay up
    // with its text.
    dialogs_.ExpectYesNo(false, "編集中のデータを登録しますか");
    Key(Qt::Key_F5);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(EntryCount(), 0);
    // Leaving by the menu asks about the unsaved text as Escape does, and Yes lets the window
    // close.
    dialogs_.ExpectYesNo(true);
    w.Action("Exit1")->trigger();
  });
  EXPECT_EQ(EntryCount(), 0);
}

TEST_F(EntryFormTest, AddingWithoutAMemoRowStoresNoMemo) {
  UseDefinitions({"timeline,日付,,1,0,1,1,1", "koumoku1,件名,,1,1,1,1,1", "memo,メモ,,0,1,0,1,0"});
  // This memo comes from the opener and has no row, so the user never sees it. When adding, such a
  // text is dropped and the column stays NULL.
  app_.session.inputData.Memo = "見えない";
  Run("追加", [&](TMainInputF& w) {
    EXPECT_FALSE(w.HasMemo());
    TabTo(w, "koumoku1");
    Commit("会議");
    dialogs_.ExpectYesNo(true);
    Key(Qt::Key_F5);
  });
  EXPECT_TRUE(MemoIsNull(app_.session.inputData.idNo));
  EXPECT_EQ(store_.ReadMemo(app_.session.inputData.idNo), "");
}

// A field without a row keeps its stored value on correcting: the time, koumoku4 and, in the first
// case, the memo come through a save unchanged. Adding treats a memo without a row the other way
// and stores none.
TEST_F(EntryFormTest, CorrectingKeepsTheFieldsThatHaveNoRow) {
  struct Case {
    bool memoRow;
    const char* memoAfter;
  } cases[] = {{false, "前のメモ"}, {true, "前のメモ追記"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memoRow);
    UseDefinitions({"timeline,日付,,1,0,1,1,1", "koumoku1,件名,,1,1,1,1,1", "koumoku4,項目4,,0,1,0,1,0",
                    std::string("memo,メモ,,0,1,") + (c.memoRow ? "1" : "0") + ",1,0"});
    const std::int32_t id = StoreEntry(20240501, "1015", "会議", "倉庫の鍵", 0, "前のメモ");
    RunStored(id, "訂正", [&](TMainInputF& w) {
      EXPECT_EQ(Text(w, "timeline"), "2024年 5月 1日");
      TabTo(w, "koumoku1");
      // With everything selected the commit replaces the old subject, so 会議 gives way to 打合せ.
      Key(Qt::Key_A, Qt::ControlModifier);
      Commit("打合せ");
      if (c.memoRow) {
        TabTo(w, "memo");
        // The caret is sent to the end first, so the commit extends 前のメモ to 前のメモ追記.
        w.Memo()->moveCursor(QTextCursor::End);
        Commit("追記");
      }
      dialogs_.ExpectYesNo(true);
      Key(Qt::Key_F5);
    });
    std::optional<ItiranType> e = Stored(id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->koumoku[0], "打合せ");
    EXPECT_EQ(e->koumoku[3], "倉庫の鍵");
    EXPECT_EQ(e->time1, "1015");
    EXPECT_EQ(e->timeline, 20240501);
    EXPECT_EQ(e->Memo, c.memoAfter);
    EXPECT_EQ(app_.session.inputData.idNo, id);
  }
  // One entry per case, two in all: saving a correction updated its row and added none.
  EXPECT_EQ(EntryCount(), 2);
}

// ---- viewing and the switch to correcting ----

TEST_F(EntryFormTest, ViewingIsReadOnlyWithOneItemPerChoiceRowAndF3UnlocksKeepingTheTexts) {
  AddChoice(1, 1, "仕事", "S", true);
  AddChoice(1, 2, "私用", "P", true);
  const std::int32_t id = StoreEntry(20240502, "930", "会議", "", 2, "資料あり");
  const bool stored = RunStored(id, "閲覧", [&](TMainInputF& w) {
    // Viewing opens on the memo, whereas adding opens on the first row.
    EXPECT_EQ(Focus(), w.Memo());
    EXPECT_TRUE(SaysPrimary({"閲覧 メモ 資料あり"}));
    EXPECT_EQ(w.windowTitle(), Q("閲覧 メモ"));
    EXPECT_EQ(w.Action("EditOpen1")->text(), Q("エディタで閲覧    Ctrl+Enter"));
    EXPECT_TRUE(Enabled(w, "teiseig"));
    EXPECT_FALSE(Enabled(w, "tourokug"));
    EXPECT_FALSE(Enabled(w, "tangog"));
    for (const char* field : {"time1", "time2", "koumoku1", "koumoku2", "koumoku3", "url", "timeline"}) {
      EXPECT_TRUE(w.EditOf(field)->isReadOnly()) << field;
    }
    EXPECT_TRUE(w.Memo()->isReadOnly());
    // While viewing, a choice row holds only the item the entry has, or 登録なし, so the arrow keys
    // find nothing else to pick.
    for (const char* field : {"select1", "select2", "select3"}) EXPECT_EQ(w.ComboOf(field)->count(), 1) << field;
    EXPECT_EQ(w.ComboOf("select1")->currentText(), Q("私用"));
    EXPECT_EQ(w.ComboOf("select2")->currentText(), Q("登録なし"));
    // Viewing says the text alone, and typing changes nothing.
    TabTo(w, "koumoku1");
    EXPECT_TRUE(SaysLast("閲覧 件名 会議"));
    // The same text is tried as an input-method commit and as typed keys, since the two reach the
    // field by different ways.
    Commit("上書き");
    Type("上書き");
    Key(Qt::Key_F4, Qt::ControlModifier);  // no word list while viewing
    EXPECT_EQ(Text(w, "koumoku1"), "会議");
    EXPECT_FALSE(w.Changed());

    // The switch happens on the koumoku1 row and keeps it current, so the new announcement names
    // 件名 and not the memo the window opened on.
    Key(Qt::Key_F3);
    EXPECT_EQ(w.Mode(), "訂正");
    // The mode is kept in app_ as well as in the window, and the switch has to change both.
    EXPECT_EQ(app_.OpenMode(), "訂正");
    EXPECT_TRUE(SaysPrimary({"訂正 件名の　文字入力 会議"}));
    EXPECT_EQ(w.windowTitle(), Q("訂正 件名"));
    EXPECT_FALSE(Enabled(w, "teiseig"));
    EXPECT_EQ(w.Action("EditOpen1")->text(), Q("エディタで訂正    Ctrl+F3"));
    EXPECT_TRUE(Enabled(w, "tangog"));
    for (const char* field : {"time1", "time2", "koumoku1", "koumoku2", "koumoku3", "url"}) {
      EXPECT_FALSE(w.EditOf(field)->isReadOnly()) << field;
    }
    EXPECT_TRUE(w.EditOf("timeline")->isReadOnly());
    EXPECT_FALSE(w.Memo()->isReadOnly());
    EXPECT_EQ(Text(w, "koumoku1"), "会議");
    EXPECT_EQ(Text(w, "time1"), "930");
    EXPECT_EQ(S(w.Memo()->toPlainText()), "資料あり");
    // 登録なし and the two choices: the full list is filled in on the switch, and 私用 has to stay
    // selected through it.
    EXPECT_EQ(w.ComboOf("select1")->count(), 3);
    EXPECT_EQ(w.ComboOf("select1")->currentText(), Q("私用"));
    // Refilling the lists and unlocking the fields must not count as a change, or Escape would ask
    // about an entry nobody has touched.
    EXPECT_FALSE(w.Changed());
    Key(Qt::Key_F3);  // once only
    EXPECT_TRUE(SaysPrimary({}));
    Commit("と昼食");
    EXPECT_TRUE(Enabled(w, "tourokug"));
    dialogs_.ExpectYesNo(true, "編集中のデータを登録しますか");
    Key(Qt::Key_F5);
  });
  EXPECT_TRUE(stored);
  EXPECT_EQ(Stored(id)->koumoku[0], "会議と昼食");
  EXPECT_EQ(Stored(id)->select[0], 2);
}

// Choice 2 is stored as not shown. The entry that holds it is offered 0, 1, 2 and 3, so that its
// choice stays visible and is not lost on saving; the entries holding 1 or 0 are offered 0, 1 and
// 3. Id 0 is 登録なし.
TEST_F(EntryFormTest, AHiddenChoiceIsOfferedOnlyToTheEntryThatHoldsIt) {
  AddChoice(1, 1, "本社", "H", true);
  AddChoice(1, 2, "旧支店", "K", false);
  AddChoice(1, 3, "工場", "K", true);
  struct Case {
    int held;
    std::vector<std::int32_t> offered;
    const char* shown;
  } cases[] = {{2, {0, 1, 2, 3}, "旧支店"}, {1, {0, 1, 3}, "本社"}, {0, {0, 1, 3}, "登録なし"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    const std::int32_t id = StoreEntry(20240503, "", "件", "", c.held, "");
    RunStored(id, "訂正", [&](TMainInputF& w) {
      EXPECT_EQ(w.OfferedIds(1), c.offered);
      EXPECT_EQ(w.ComboOf("select1")->count(), static_cast<int>(c.offered.size()));
      EXPECT_EQ(w.ComboOf("select1")->currentText(), Q(c.shown));
      Key(Qt::Key_Escape);
    });
  }
}

TEST_F(EntryFormTest, AccessKeysCycleThroughTheOfferedItemsAndAnUnknownKeyOnlyAnnounces) {
  AddChoice(1, 1, "会議", "A", true);
  AddChoice(1, 2, "外出", "B", true);
  AddChoice(1, 3, "出張", "A", true);
  AddChoice(1, 4, "休暇", "1", true);
  Run("追加", [&](TMainInputF& w) {
    TabTo(w, "select1");
    QComboBox* combo = w.ComboOf("select1");
    Said();
    // No choice has Z as its key. The selection stays on 登録なし, the current item is said again, and
    // the entry does not count as changed.
    Key(Qt::Key_Z);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(SaysSecond({"SECOND\t登録なし"}));
    EXPECT_FALSE(w.Changed());
    EXPECT_FALSE(Enabled(w, "tourokug"));
    // The keypad's 1 is the character of code 97, no access key here.
    QTest::keyClick(Focus(), Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(SaysSecond({"SECOND\t登録なし"}));
    // The search starts after the current item and wraps round. A goes from 登録なし to 会議, then to
    // 出張, then back to 会議; after 休暇, the last item, it wraps to 会議 again. 外出 is the only item
    // under B, so a second B stays on it, and Z changes nothing.
    struct Step {
      Qt::Key key;
      const char* chosen;
    } steps[] = {{Qt::Key_A, "会議"}, {Qt::Key_A, "出張"}, {Qt::Key_A, "会議"}, {Qt::Key_1, "休暇"},
                 {Qt::Key_A, "会議"}, {Qt::Key_B, "外出"}, {Qt::Key_B, "外出"}, {Qt::Key_Z, "外出"}};
    for (const Step& step : steps) {
      SCOPED_TRACE(step.chosen);
      Key(step.key);
      EXPECT_EQ(combo->currentText(), Q(step.chosen));
      EXPECT_TRUE(SaysSecond({std::string("SECOND\t") + step.chosen}));
    }
    EXPECT_TRUE(Enabled(w, "tourokug"));
    dialogs_.ExpectYesNo(true, "編集中のデータを登録しますか");
    Key(Qt::Key_F5);
  });
  EXPECT_EQ(Stored(app_.session.inputData.idNo)->select[0], 2);
}

// ---- times and dates ----

TEST_F(EntryFormTest, TimesAreCheckedOnEnterAndOnSaving) {
  struct Case {
    const char* typed;
    bool accepted;
    const char* said;
  } cases[] = {{"930", true, "9時30分"},
               {"0930", true, "9時30分"},
               {"960", false, ""},
               {"2400", false, ""},
               {"12345", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Saving leaves the typed time in inputData even when the question is answered with No, so
    // each case starts from a fresh entry.
    app_.session.inputData = {};
    app_.session.inputData.timeline = 20240506;
    Run("追加", [&](TMainInputF& w) {
      TabTo(w, "time1");
      Type(c.typed);
      Said();
      if (!c.accepted) dialogs_.ExpectMessage(kTimeMessage);
      Key(Qt::Key_Return);
      // A refused time is not read out as a time: the primary path stays empty and the message box
      // stands for the answer.
      EXPECT_TRUE(SaysPrimary(c.accepted ? Lines{c.said} : Lines{}));
      EXPECT_EQ(Focus(), w.EditOf("time1"));
      // Saving checks again, from another row: the focus comes back to the time.
      TabTo(w, "koumoku1");
      Said();
      if (c.accepted) {
        dialogs_.ExpectYesNo(false, "編集中のデータを登録しますか");
      } else {
        dialogs_.ExpectMessage(kTimeMessage);
      }
      Key(Qt::Key_F5);
      if (c.accepted) {
        // inputData is filled before the question is asked, so it holds the digits as typed, 0930
        // with its zero, although No was the answer.
        EXPECT_EQ(app_.session.inputData.time1, c.typed);  // as typed; stored as a number
      } else {
        EXPECT_EQ(Focus(), w.EditOf("time1"));
        EXPECT_TRUE(SaysPrimary({std::string("追加 開始時刻 の　文字入力 ") + c.typed}));
      }
      EXPECT_TRUE(w.isVisible());
      dialogs_.ExpectYesNo(true);
      Key(Qt::Key_Escape);
    });
  }
  EXPECT_EQ(EntryCount(), 0);
}

TEST_F(EntryFormTest, FullWidthDigitsFromAnInputMethodLeftInHiraganaAreStoredAsTheTime) {
  const bool stored = Run("追加", [&](TMainInputF& w) {
    TabTo(w, "time1");
    Said();
    // The digits are first shown as unfinished input and then committed. The field turns the
    // full-width ones into 0930, and the speech says the converted text once.
    Preedit(KeyTarget(), Q("０９３０"));
    Commit("０９３０");
    EXPECT_EQ(Text(w, "time1"), "0930");
    EXPECT_TRUE(SaysSecond({"SECOND\t0930"}));
    TabTo(w, "time2");
    Type("１７：３０");  // typed in full width: the colon is no digit and stays out
    EXPECT_EQ(Text(w, "time2"), "1730");
    dialogs_.ExpectYesNo(true);
    Key(Qt::Key_F5);
  });
  EXPECT_TRUE(stored);
  std::optional<ItiranType> e = Stored(app_.session.inputData.idNo);
  ASSERT_TRUE(e);
  // The column holds a number, so the leading zero of 0930 is gone.
  EXPECT_EQ(e->time1, "930");
  EXPECT_EQ(e->time2, "1730");
}

TEST_F(EntryFormTest, ATimeRowTakesDigitsOnlyAndAPastedTextThatIsNoTimeIsRefused) {
  const bool stored = Run("追加", [&](TMainInputF& w) {
    TabTo(w, "time2");
    // The letter and the colon are dropped while typing, which leaves 1, 7, 3 and 0.
    Type("1a7:3０");  // the full-width digit is the digit
    Commit("ｘ");
    EXPECT_EQ(Text(w, "time2"), "1730");
    Key(Qt::Key_A, Qt::ControlModifier);
    // Pasting is not filtered like typing, so the colon gets into the field. The checks on Enter
    // and on saving are what stops it.
    QGuiApplication::clipboard()->setText(Q("9:30"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(w, "time2"), "9:30");
    // Two messages, one for Enter and one for F5; the save question is never reached.
    dialogs_.ExpectMessage(kTimeMessage).ExpectMessage(kTimeMessage);
    Key(Qt::Key_Return);
    Key(Qt::Key_F5);
    EXPECT_TRUE(w.isVisible());
    // An empty time is allowed and means no time, so the next F5 gets as far as the question.
    w.EditOf("time2")->clear();
    dialogs_.ExpectYesNo(true);
    Key(Qt::Key_F5);
  });
  EXPECT_TRUE(stored);
  EXPECT_EQ(Stored(app_.session.inputData.idNo)->time2, "");
}

TEST_F(EntryFormTest, EnterOnTheDateRowReadsItAgainAndEnterOnATextRowSaysItsText) {
  Run("追加", [&](TMainInputF& w) {
    Said();
    // The window opens on the date row, so no Tab is needed before Enter.
    Key(Qt::Key_Return);
    EXPECT_TRUE(SaysPrimary({"2024年 5月 6日"}));
    TabTo(w, "koumoku2");
    Commit("本社");
    Said();
    Key(Qt::Key_Return);
    EXPECT_TRUE(SaysPrimary({"本社"}));
    EXPECT_TRUE(w.isVisible());
    dialogs_.ExpectYesNo(true);
    Key(Qt::Key_Escape);
  });
  // The day is now 0, which is no date, so Enter on the date row raises the error box and reads
  // nothing. The entry is unchanged, and Escape closes without a question.
  app_.session.inputData = {};  // an opener that gave no day
  Run("訂正", [&](TMainInputF&) {
    dialogs_.ExpectMessage("日付入力エラー");
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
  });
}

// ---- closing ----

TEST_F(EntryFormTest, EscapeFirstDropsASelectionThenCloses) {
  const bool stored = Run("追加", [&](TMainInputF& w) {
    TabTo(w, "koumoku1");
    Commit("会議");
    Key(Qt::Key_A, Qt::ControlModifier);
    Said();
    // No box is scripted for this press: with a selection present, Escape may only clear it and
    // must not get as far as the discard question.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.EditOf("koumoku1")->hasSelectedText());
    EXPECT_TRUE(SaysPrimary({"範囲　クリア "}));
    TabTo(w, "memo");
    Commit("メモ");
    // The memo is a different widget with its own kind of selection, so the same rule is checked
    // on it separately.
    w.Memo()->selectAll();
    Said();
    Key(Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.Memo()->textCursor().hasSelection());
    EXPECT_TRUE(SaysPrimary({"範囲　クリア "}));
    dialogs_.ExpectYesNo(true, "編集中のデータを登録せずにデータ表に戻りますか");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
  });
  EXPECT_FALSE(stored);
  EXPECT_EQ(dialogs_.ShownPrompts().back().title, "破棄確認");
  // Without a change the window closes at once.
  Run("追加", [&](TMainInputF& w) {
    Key(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
  });
  // The count covers both runs. The only prompt is the discard question of the first, so the
  // second window closed without asking.
  EXPECT_EQ(dialogs_.ShownPrompts().size(), 1u);
}

TEST_F(EntryFormTest, EscapeInTheMenusLeavesTheMenusOnly) {
  Run("追加", [&](TMainInputF& w) {
    TabTo(w, "koumoku1");
    for (const char* name : {"file", "edit"}) {
      SCOPED_TRACE(name);
      QMenu* menu = w.Action(name)->menu();
      menu->popup(w.mapToGlobal(QPoint(0, 0)));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
      // The key goes to the popup itself, which has to use it up; if it reached the window, the
      // unchanged entry would close at once.
      QTest::keyClick(menu, Qt::Key_Escape);
      EXPECT_FALSE(menu->isVisible());
      EXPECT_TRUE(w.isVisible());
    }
    // Alt alone puts the focus on the menu bar; Esc there gives it back to the row.
    Key(Qt::Key_Alt);
    ASSERT_EQ(Focus(), w.findChild<QMenuBar*>());
    Key(Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Focus(), w.EditOf("koumoku1"));
    // With the focus back on a row and nothing changed, the same key now closes the window.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
  });
}

TEST_F(EntryFormTest, NoToTheDiscardQuestionKeepsEveryTypedText) {
  AddChoice(1, 1, "仕事", "S", true);
  const bool stored = Run("追加", [&](TMainInputF& w) {
    TabTo(w, "time1");
    Type("1000");
    TabTo(w, "koumoku1");
    Commit("会議");
    TabTo(w, "koumoku3");
    Commit("議題");
    TabTo(w, "select1");
    // S is the access key of 仕事, so the choice row is changed by a key as well.
    Key(Qt::Key_S);
    TabTo(w, "memo");
    Commit("持ち物");
    dialogs_.ExpectYesNo(false, "編集中のデータを登録せずにデータ表に戻りますか");
    Key(Qt::Key_Escape);
    // The three ways out, Escape, the menu item and close(), each have to ask and each have to
    // respect No.
    dialogs_.ExpectYesNo(false);
    w.Action("Exit1")->trigger();
    dialogs_.ExpectYesNo(false);
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Text(w, "time1"), "1000");
    EXPECT_EQ(Text(w, "koumoku1"), "会議");
    EXPECT_EQ(Text(w, "koumoku3"), "議題");
    EXPECT_EQ(w.ComboOf("select1")->currentText(), Q("仕事"));
    EXPECT_EQ(S(w.Memo()->toPlainText()), "持ち物");
    dialogs_.ExpectYesNo(true);
    Key(Qt::Key_Escape);
  });
  EXPECT_FALSE(stored);
  // ReturnText stays empty when nothing was stored; a save would have put 変更 there.
  EXPECT_EQ(app_.ReturnText(), "");
  EXPECT_EQ(EntryCount(), 0);
}

// ---- the url row, the word list and the external editor ----

TEST_F(EntryFormTest, TheUrlRowOpensItsTextAndTakesAChosenFile) {
  app_.session.inputData.URL = "https://example.jp/";
  Run("追加", [&](TMainInputF& w) {
    TabTo(w, "url");
    // On the url row Ctrl+F4 opens the address, while on a text row the same keys bring up the
    // word list.
    Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(shell_.opened, Lines{"https://example.jp/"});
    w.Action("Item1")->trigger();
    EXPECT_EQ(shell_.opened.size(), 2u);
    // The address was there on opening, and opening it twice must not mark the entry as changed.
    EXPECT_FALSE(w.Changed());
    // The answers are used up in order. The empty path is a cancelled chooser and raises no
    // question; the second press picks a file, and No leaves the old address in place.
    dialogs_.ExpectFile("").ExpectFile("/srv/資料/予定.pdf").ExpectYesNo(false, "取り込みますか");
    Key(Qt::Key_F4, Qt::ShiftModifier);  // cancelled
    Key(Qt::Key_F4, Qt::ShiftModifier);  // chosen, then No
    EXPECT_EQ(Text(w, "url"), "https://example.jp/");
    dialogs_.ExpectFile("/srv/資料/予定.pdf").ExpectYesNo(true, "取り込みますか");
    w.Action("sansyog")->trigger();
    EXPECT_EQ(Text(w, "url"), "/srv/資料/予定.pdf");
    EXPECT_TRUE(w.Changed());
    // A path the store could not hold whole is not taken.
    dialogs_.ExpectFile("/srv/" + std::string(260, 'a'))
        .ExpectMessage("ファイルのパスが長すぎるため取り込めません")
        .ExpectFile("/srv/café.txt");
    Key(Qt::Key_F4, Qt::ShiftModifier);
    Key(Qt::Key_F4, Qt::ShiftModifier);
    // The é of the chosen name does not exist in CP932. This refusal is spoken and raises no box,
    // unlike the one for the path that is too long, and the url keeps its former text.
    EXPECT_TRUE(SaysLast(kRefusedCharText));
    EXPECT_EQ(Text(w, "url"), "/srv/資料/予定.pdf");
    dialogs_.ExpectYesNo(true);
    Key(Qt::Key_Escape);
  });
  const std::int32_t id = StoreEntry(20240503, "", "件", "", 0, "");
  // StoreEntry writes an empty URL, so the address is put in afterwards.
  store_.M1db().Execute("UPDATE YoteiTable SET URL='/srv/a.txt' WHERE idNo=?", {Value(id)});
  RunStored(id, "閲覧", [&](TMainInputF& w) {
    TabTo(w, "url");
    EXPECT_TRUE(Enabled(w, "Item1"));
    // Opening the address is allowed while viewing, but choosing another file would change the
    // entry.
    EXPECT_FALSE(Enabled(w, "sansyog"));
    Key(Qt::Key_F4, Qt::ShiftModifier);  // no chooser while viewing
    Key(Qt::Key_F4, Qt::ControlModifier);
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(shell_.opened.back(), "/srv/a.txt");
}

TEST_F(EntryFormTest, WordsFromTheWordListGoIntoATextRowOrTheMemo) {
  // The number of Down presses is the index of the line: 0 for 定例会議, 1 for the blank line and 2
  // for the word with blanks around it.
  WriteTextLines(WordListFile(paths_), {"定例会議", "", " 空白 入り "});
  // Ctrl+F4, or the menu item, answered in the word list by Down pressed down times and then Enter
  // (or Esc); the user goes on once the entry window is active again.
  auto pick = [&](TMainInputF& w, int down, bool cancel = false, bool menu = false) {
    // The answer is queued before the key is pressed, because the list is modal and opens inside
    // that key press.
    modals_.Push([this, down, cancel](QWidget& list) {
      WaitForAnnouncement();
      for (int i = 0; i < down; ++i) Key(Qt::Key_Down);
      Key(cancel ? Qt::Key_Escape : Qt::Key_Return);
      EXPECT_FALSE(list.isVisible());
    });
    if (menu) {
      w.Action("tangog")->trigger();
    } else {
      Key(Qt::Key_F4, Qt::ControlModifier);
    }
    // The offscreen platform has no window manager to give the opener back its activation.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  };
  const bool stored = Run("追加", [&](TMainInputF& w) {
    TabTo(w, "koumoku1");
    Commit("週次予定");
    // Marks 予定, the last two of the four characters. A chosen word has to replace it, and a blank
    // or cancelled choice has to leave it selected.
    w.EditOf("koumoku1")->setSelection(2, 2);
    // A blank line chosen and a cancelled list insert nothing.
    pick(w, 1);
    pick(w, 2, true, true);
    EXPECT_EQ(Text(w, "koumoku1"), "週次予定");
    EXPECT_EQ(w.EditOf("koumoku1")->selectedText(), Q("予定"));
    Said();
    pick(w, 2);
    // The word replaces 予定 with its blanks untouched, at the front, in the middle and at the end.
    EXPECT_EQ(Text(w, "koumoku1"), "週次 空白 入り ");
    // Of the two blanks after 件名 one separates the caption and the other belongs to the word.
    EXPECT_TRUE(SaysLast("件名  空白 入り "));
    // The window's own mode is back for what it says next.
    EXPECT_EQ(app_.OpenMode(), "追加");
    TabTo(w, "memo");
    EXPECT_TRUE(SaysLast("追加 メモ の　文字入力 "));
    Commit("議題:");
    pick(w, 0);
    EXPECT_EQ(S(w.Memo()->toPlainText()), "議題:定例会議");
    EXPECT_TRUE(SaysLast("メモ 定例会議"));
    // A word that does not fit the field's 250 bytes goes in as far as it fits, and only that is said.
    TabTo(w, "koumoku2");
    // 248 letters leave two bytes free, just enough for the full-width 定; the rest of 定例会議 is cut
    // off.
    Commit(std::string(248, 'a').c_str());
    pick(w, 0);
    EXPECT_EQ(Text(w, "koumoku2"), std::string(248, 'a') + "定");
    EXPECT_TRUE(SaysLast("場所 定"));
    // Not on the other rows.
    TabTo(w, "time1");
    // No list is queued for this press, so on a time row the keys must not open one.
    Key(Qt::Key_F4, Qt::ControlModifier);
    dialogs_.ExpectYesNo(true);
    Key(Qt::Key_F5);
  });
  EXPECT_TRUE(stored);
  EXPECT_EQ(Stored(app_.session.inputData.idNo)->koumoku[0], "週次 空白 入り ");
}

TEST_F(EntryFormTest, OnAFreshInstallationTheWordListSaysItHasNoWords) {
  Run("追加", [&](TMainInputF& w) {
    TabTo(w, "koumoku1");
    dialogs_.ExpectMessage("単語ファイルがありません");
    Key(Qt::Key_F4, Qt::ControlModifier);
    // Before this call the message says that there is no word file, and after it that the file has
    // no data. The two states are told apart, and neither opens the list.
    TangoEditCon(app_);
    dialogs_.ExpectMessage("単語ファイルにデータがありません");
    Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(Text(w, "koumoku1"), "");
    EXPECT_FALSE(w.Changed());
    Key(Qt::Key_Escape);
  });
}

TEST_F(EntryFormTest, TheMemoGoesToTheExternalEditorForEditingAndForViewing) {
  // No editor wired in: the triggers do nothing.
  Run("追加", [&](TMainInputF& w) {
    TabTo(w, "memo");
    Key(Qt::Key_F3, Qt::ControlModifier);
    w.Action("EditOpen1")->trigger();
    EXPECT_FALSE(w.Changed());
    Key(Qt::Key_Escape);
  });

  struct Call {
    std::string memo;
    bool readOnly;
  };
  std::vector<Call> calls;
  // The hook below captures answer by reference, so each new value is what the editor hands back
  // at the next call.
  std::optional<std::string> answer;
  // Set only after the first Run, which needs the hook to be absent.
  hooks.editMemo = [&](const std::string& memo, bool readOnly) {
    calls.push_back({memo, readOnly});
    return answer;
  };
  const std::int32_t id = StoreEntry(20240504, "", "件", "", 0, "一行目\r\n二行目");
  RunStored(id, "閲覧", [&](TMainInputF& w) {
    // The editor returns a text here, but the call was made for viewing, so the memo has to stay
    // as it was.
    answer = "返ってきた";
    Key(Qt::Key_Return, Qt::ControlModifier);
    Key(Qt::Key_F3, Qt::ControlModifier);  // editing is not offered while viewing
    // The memo field holds single newlines, while the hook and the store get CR LF; the conversion
    // runs in both directions.
    EXPECT_EQ(S(w.Memo()->toPlainText()), "一行目\n二行目");
    EXPECT_FALSE(w.Changed());
    Key(Qt::Key_F3);
    answer = std::nullopt;  // the editor saved nothing
    Key(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_FALSE(w.Changed());
    answer = "書き直した\r\n";
    w.Action("EditOpen1")->trigger();
    EXPECT_EQ(S(w.Memo()->toPlainText()), "書き直した\n");
    EXPECT_TRUE(w.Changed());
    dialogs_.ExpectYesNo(true);
    Key(Qt::Key_F5);
  });
  // Ctrl+Enter while viewing, Ctrl+F3 after the switch and the menu item make three calls. The
  // Ctrl+F3 pressed while still viewing must not appear among them.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].memo, "一行目\r\n二行目");
  EXPECT_TRUE(calls[0].readOnly);
  EXPECT_FALSE(calls[1].readOnly);
  EXPECT_FALSE(calls[2].readOnly);
  EXPECT_EQ(Stored(id)->Memo, "書き直した\r\n");
}

}  // namespace
}  // namespace tesma

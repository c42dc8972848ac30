/*
 * Builds a dialog of search conditions from the store's field definitions, runs the search they
 * describe and opens the list of what it found. ControlAdd creates the controls and records them
 * in rows_, which key handling, focus handling, resizing and the run all use to get from a control
 * to its field. An edit or a choice goes through Changed, which unlocks the run; RunCon then turns
 * rows_ into conditions, brings the readings up to date if they are wanted, and hands both to
 * ExtractionRun. The result list opens only when something was marked, and a change made there is
 * passed on through ReturnText.
 */
#include "extraction/tyusyutu_input_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "common/dates.h"
#include "common/ini.h"
#include "common/mecab_reading.h"
#include "common/tesma_error.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "extraction/tyusyutu_itiran_form.h"
#include "main/menu_owners.h"
#include "speech/menu_bar.h"
#include "speech/modal.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"
#include "store/reading_table.h"

namespace tesma {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The names are the keys for looking up actions later, so "Edit1", "N1" and "N2" must stay as the
// methods below spell them. N1 starts disabled because no condition has been entered yet.
constexpr MenuBarItem kMenus[] = {
    MenuOf("File1", "ファイル(&F)"),
    ItemOf("Exit1", "抽出条件入力終了(&X)", 0, "File1"),
    MenuOf("Edit1", "編集"),
    StandardEditItems("Edit1"),
    MenuOf("N0", "抽出実行"),
    ItemOf("N1", "抽出実行", TTyusyutuInputF::kRunTag, "N0", {.enabled = false}),
    ItemOf("N2", "抽出条件クリア", TTyusyutuInputF::kClearTag, "N0"),
};

constexpr char kPrefix[] = "抽出　";

// TForm1.TyusyutuClick: the conditions window; the main view is read again (and the trash counted) when
// the result list moved entries to the trash, and the paste item follows the entry clipboard the list
// may have filled.
void TyusyutuClick(MenuHost& host, const MenuItemSpec&) {
  AppContext& app = host.App();
  if (OpenWindow<TTyusyutuInputF>(app, {}, &host.Window()).Changed()) {
    host.RereadView();
    host.CountTrash();
  }
  // Outside the test above because a copy made in the list fills the entry clipboard without
  // counting as a change to the view.
  host.CopyBufferChanged();
  host.ReadTitleAndRow();
}

const MenuOwnerRegistration kExtractionMenu{{.owner = "extraction", .handler = TyusyutuClick}};

}  // namespace

// The order matters: the builder in ControlAdd needs conventions_, and the key and focus handlers
// use menus_ without a null test, so they are connected only after the menu bar exists.
TTyusyutuInputF::TTyusyutuInputF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("TyusyutuInputF"));
  // Clears what an earlier window may have left, so that kChanged found here afterwards comes from
  // this window's run.
  app_.ReturnText().clear();
  conventions_ = new WindowConventions(this, app_.Window());
  setWindowTitle(QStringLiteral("抽出条件入力"));
  conventions_->SetFirstPrefix(kPrefix);
  ControlAdd();
  // Dispatch is by tag, and the last line takes what the two tests leave: the exit item, with tag
  // 0, closes the window that way.
  menus_ = new WindowMenuBar(*conventions_, kMenus, [this](const MenuBarItem& item) {
    if (item.tag == kRunTag) return RunCon();
    if (item.tag == kClearTag) return;  // the item does nothing
    close();
  });
  // The bar sits above the rows, which are placed by hand.
  menus_->Bar()->setParent(this);
  conventions_->SetKeyHandler([this](QWidget* control, QKeyEvent* key) { return KeyDown(control, key); });
  // The signal reports focus moves of the whole application, which is why FocusChanged first
  // checks the window. Passing this as context ends the connection when the dialog is destroyed.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
  conventions_->SetOnOpened([this] { opened_ = true; });
  setWindowState(Qt::WindowMaximized);
}

// Places everything by hand with y as a running cursor: a row takes its height plus 10, so with a
// row height of 30 the rows start at 50, 90, 130 and so on. Labels cover 20 to 120 and the
// controls begin at 125. The objects are named after the row, for example Label2, Edit2a and
// Edit2b.
void TTyusyutuInputF::ControlAdd() {
  WindowConventions& c = *conventions_;
  WindowBuilder form(c, WindowBuilder::Layout::None);
  const int zoom = app_.shared.display.zoomLevel;
  const int height = c.RowHeight();
  int y = 20 + 30;  // below the menu bar
  int x = 125;
  int index = 0;
  QWidget* first = nullptr;
  for (const ConditionRowSpec& spec : ConditionRowsOf(app_.store.Definitions(), zoom)) {
    ++index;
    ConditionControls row;
    row.spec = spec;
    const std::string name = std::to_string(index);
    // Dates and times are entered as a range, so they get a from field and a to field; the other
    // kinds have one control or none.
    const bool twoEdits = spec.kind == ConditionKind::Date || spec.kind == ConditionKind::Time;
    if (spec.kind == ConditionKind::Choice) {
      row.combo = form.Combo({.caption = spec.caption,
                              .name = "ComboBox" + name,
                              .labelName = "Label" + name,
                              .phrase = spec.caption + " の　選択　",
                              .literal = true});
      // KeyDown picks a choice by a digit or letter key, which an active input method would take
      // for composing text.
      row.combo->setAttribute(Qt::WA_InputMethodEnabled, false);
      row.combo->addItem(QStringLiteral("抽出なし"));
      // "抽出なし" stands in for element 0 and the loop starts at 1, so a combo index equals the
      // position in the choice list. KeyDown and RunCon both pass the index on as that position.
      const auto& list = app_.store.Choices().List(ChoiceListOf(spec.fieldName));
      for (std::size_t i = 1; i < list.size(); ++i) row.combo->addItem(Q(list[i].text));
      row.combo->setGeometry(x, y, spec.width, height);
      // activated comes only from the user's own selection, so no opened_ test is needed here; a
      // selection made in code has to call Changed itself, as KeyDown does.
      connect(row.combo, &QComboBox::activated, this, [this, combo = row.combo](int) {
        Changed();
        if (app_.speech.SecondReaderActive()) app_.speech.SecondReaderSpeak(combo->currentText().toStdString());
      });
    } else if (spec.kind != ConditionKind::None) {
      row.edit1 = form.Edit({.caption = spec.caption,
                             .name = "Edit" + name + "a",
                             .labelName = "Label" + name,
                             .phrase = spec.caption + (twoEdits ? " いつからの 文字入力 " : " の 文字入力 "),
                             .literal = true});
      // The second field has no label of its own, because one caption serves the pair; it sits to
      // the right with a gap of 10.
      if (twoEdits)
        row.edit2 = form.Edit({.caption = spec.caption,
                               .name = "Edit" + name + "b",
                               .phrase = spec.caption + " いつまでの 文字入力",
                               .label = false,
                               .literal = true});
      row.edit1->setGeometry(x, y, spec.width, height);
      if (row.edit2) row.edit2->setGeometry(x + spec.width + 10, y, spec.width, height);
      row.edit1->setAttribute(Qt::WA_InputMethodEnabled, spec.imeOn);
      if (spec.kind == ConditionKind::Number || spec.kind == ConditionKind::Time) {
        for (QLineEdit* edit : {row.edit1, row.edit2}) {
          if (!edit) continue;
          // The star also admits an empty text, so a condition can be removed again. Date fields
          // are left out, since KeyDown writes 年月日 into them.
          edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
          // The phrase is fixed now, while row is still in scope, and captured by value; the time
          // is read from the field at each call, so the current entry is spoken.
          if (spec.kind == ConditionKind::Time)
            c.SetFocusText(edit, [edit, phrase = spec.caption + (edit == row.edit1 ? " いつからの 文字入力 "
                                                                                   : " いつまでの 文字入力")] {
              return phrase + TimeText(edit->text().toStdString());
            });
        }
      }
      for (QLineEdit* edit : {row.edit1, row.edit2}) {
        if (!edit) continue;
        if (spec.kind != ConditionKind::Text) c.TakeNumbers(edit);
        // textChanged is also emitted for text set by code, so opened_ keeps changes made before
        // the window has opened from unlocking the run.
        connect(edit, &QLineEdit::textChanged, this, [this] {
          if (opened_) Changed();
        });
      }
    }
    row.label =
        row.edit1 || row.combo ? form.LabelOf(row.edit1 ? static_cast<QWidget*>(row.edit1) : row.combo) : nullptr;
    // A row of kind None has no control and therefore no label from the builder, but its caption
    // is still shown and its line is still used up.
    if (!row.label) {
      row.label = new QLabel(Q(spec.caption), this);
      row.label->setObjectName(Q("Label" + name));
    }
    row.label->setGeometry(20, y, 100, height);
    row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A row without a control leaves first null, so the next row that has one gets the opening
    // focus; with no such row at all the method list gets it.
    if (!first) first = row.edit1 ? static_cast<QWidget*>(row.edit1) : row.combo;
    rows_.push_back(row);
    y += height + 10;
  }
  comboBox1_ =
      form.Combo({.caption = "抽出方法", .name = "ComboBox1", .labelName = "Label1", .phrase = "抽出方法の 選択 "});
  label1_ = form.LabelOf(comboBox1_);
  // RunCon reads the position: index 1 means one matching condition is enough, anything else means
  // all must match.
  comboBox1_->addItems({QStringLiteral("全て一致"), QStringLiteral("どれか一致")});
  label1_->setGeometry(20, y, 100, height);
  comboBox1_->setGeometry(x, y, MethodListWidth(zoom), height);
  connect(comboBox1_, &QComboBox::activated, this, [this](int) {
    if (app_.speech.SecondReaderActive()) app_.speech.SecondReaderSpeak(comboBox1_->currentText().toStdString());
  });
  y += height + 10;
  // Without a reading source the box is not created and byReading_ stays null, which RunCon tests
  // before using it.
  if (app_.store.M1db().GetReadingSource()) {
    byReading_ = form.Check({.caption = "読みでも探す", .name = "CheckBox1"});
    // Set before toggled is connected, so that restoring the saved state does not write it
    // straight back.
    byReading_->setChecked(ReadSetting(app_.paths.HasetIni(), haset::kExtractionByReading) == "1");
    byReading_->setGeometry(x, y, 200, height);
    connect(byReading_, &QCheckBox::toggled, this, [this](bool on) {
      conventions_->Guarded(
          [on, this] { WriteSetting(app_.paths.HasetIni(), haset::kExtractionByReading, on ? "1" : "0"); });
    });
    y += height + 10;
  }
  button1_ = form.Button({.caption = "抽出実行", .name = "Button1", .tag = kRunTag, .phrase = "抽出実行の　確認"});
  button2_ =
      form.Button({.caption = "条件クリア", .name = "Button2", .tag = kResetTag, .phrase = "条件クリアの　確認"});
  button1_->setGeometry(x, y + 20, 120, height + 10);
  button2_->setGeometry(x + 130, y + 20, 120, height + 10);
  button1_->setEnabled(false);
  connect(button1_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { RunCon(); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { Reset(); });
  c.FocusOnOpen(first ? first : static_cast<QWidget*>(comboBox1_));
}

// Finds the row that owns a control; null for the method list, the check box and the buttons. The
// pointer refers into rows_, which is filled only in ControlAdd, so it stays valid afterwards. The
// null test on control is needed because unused members of a row are null too and would otherwise
// match.
TTyusyutuInputF::ConditionControls* TTyusyutuInputF::RowOf(const QWidget* control) {
  for (ConditionControls& row : rows_)
    if (control && (control == row.edit1 || control == row.edit2 || control == row.combo)) return &row;
  return nullptr;
}

void TTyusyutuInputF::FocusChanged(QWidget* now) {
  // now is null when the application loses the focus, and other windows, such as the result list,
  // report through the same signal.
  if (!now || now->window() != this) return;
  if (now == comboBox1_) menus_->Action("Edit1")->setEnabled(false);
  if (ConditionControls* row = RowOf(now)) {
    setWindowTitle(Q(kPrefix + row->spec.caption));
    // The edit operations are for the text rows.
    menus_->Action("Edit1")->setEnabled(row->combo == nullptr);
    // Qt selects the whole text when a field is entered with Tab, and the next key typed would
    // replace it. The signal comes after the field has handled its focus event, so the selection
    // is already there to be removed.
    if (auto* edit = qobject_cast<QLineEdit*>(now)) edit->deselect();
  }
}

void TTyusyutuInputF::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Without a layout the bar would keep a child's first size and put its menus behind the extension button.
  if (menus_) menus_->Bar()->setGeometry(0, 0, width(), menus_->Bar()->sizeHint().height());
  // The text rows reach to the window's right edge.
  for (const ConditionControls& row : rows_) {
    // In a window 1000 wide a text field at x 125 gets 1000 - 125 - 30 = 845. The width from the
    // specification is the lower limit, so a narrow window cuts the field off instead of squeezing
    // it.
    if (row.spec.kind != ConditionKind::Text || !row.edit1) continue;
    const QRect r = row.edit1->geometry();
    row.edit1->setGeometry(r.x(), r.y(), std::max(row.spec.width, width() - r.x() - 30), r.height());
  }
}

// Button and menu item are switched together, because F5 asks the menu item whether a run is
// allowed.
void TTyusyutuInputF::Changed() {
  button1_->setEnabled(true);
  menus_->Action("N1")->setEnabled(true);
}

void TTyusyutuInputF::Reset() {
  button1_->setEnabled(false);
  menus_->Action("N1")->setEnabled(false);
  menus_->Action("N2")->setEnabled(false);
}

// Returns true for a key it has dealt with and false for one it leaves to the control.
bool TTyusyutuInputF::KeyDown(QWidget* control, QKeyEvent* key) {
  // The keypad modifier is not among the three, so keypad digits and the keypad's Enter count as
  // plain keys.
  const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
  if (key->key() == Qt::Key_F5) {
    // F5 is consumed even while the run is disabled.
    if (menus_->Action("N1")->isEnabled()) RunCon();
    return true;
  }
  ConditionControls* row = RowOf(control);
  if (!row) return false;
  if (row->combo && plain) {
    const int k = key->key();
    std::string keyText;
    // Digits of the main row keep their character code, so 5 gives 53, while keypad digits are
    // moved to 96 to 105 and 5 gives 101. The two stay distinguishable for the lookup, and neither
    // meets the letters at 65 to 90.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
      keyText = std::string(1, static_cast<char>((key->modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k));
    if (k >= Qt::Key_A && k <= Qt::Key_Z) keyText = std::string(1, static_cast<char>(k));
    if (keyText.empty()) return false;
    const int found = ChoicePositionByKey(app_.store.Choices().List(ChoiceListOf(row->spec.fieldName)),
                                          row->combo->currentIndex(), keyText);
    // A negative result means no choice belongs to the key; the selection then stays, and the
    // current choice is spoken all the same. setCurrentIndex does not emit activated, hence the
    // direct call of Changed.
    if (found >= 0) {
      row->combo->setCurrentIndex(found);
      Changed();
    }
    if (app_.speech.SecondReaderActive()) app_.speech.SecondReaderSpeak(row->combo->currentText().toStdString());
    return true;
  }
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain) {
    // The cast holds because a plain key on a combo row has already returned above, so the control
    // can only be one of the row's edits.
    auto* edit = static_cast<QLineEdit*>(control);
    const std::string text = edit->text().toStdString();
    if (row->spec.kind == ConditionKind::Time && !text.empty()) {
      if (TimeInputOf(text) == kBadTime)
        app_.dialogs.Message(kBadTimeMessage, "確認");
      else
        conventions_->SpeakLater(TimeText(text));
    } else if (row->spec.kind == ConditionKind::Date && !text.empty()) {
      // The division drops the last four digits, so 20250401 gives the year 2025. A result of zero
      // or less means the text is not a usable date.
      const std::int32_t date = DateInputOf(text, app_.session.today / 10000);
      if (date <= 0) {
        app_.dialogs.Message("日付入力エラー", "確認");
      } else {
        // The field takes the written-out form of the date, and that form is read back from it, so
        // what is spoken is what is shown.
        edit->setText(Q(DateText(date, "年月日")));
        conventions_->SpeakLater(edit->text().toStdString());
      }
    } else {
      conventions_->SpeakLater(row->edit1->text().toStdString());
    }
    return true;
  }
  return false;
}

void TTyusyutuInputF::RunCon() {
  // One condition is added for each row, even one without controls, so that positions agree with
  // rows_ and result.row can be used as an index into it.
  std::vector<ConditionRow> conditions;
  for (const ConditionControls& row : rows_) {
    ConditionRow c;
    c.fieldName = row.spec.fieldName;
    if (row.edit1) c.first = row.edit1->text().toStdString();
    if (row.edit2) c.second = row.edit2->text().toStdString();
    if (row.combo) c.choicePosition = row.combo->currentIndex();
    conditions.push_back(std::move(c));
  }
  const ExtractionMethod method =
      comboBox1_->currentIndex() == 1 ? ExtractionMethod::AnyMatch : ExtractionMethod::AllMatch;
  ReadingSearch reading;
  if (byReading_ && byReading_->isChecked()) {
    reading = {true, app_.store.M1db().GetReadingSource()};
    // Has to come before the run, which searches by the stored readings. After a database error
    // the search is dropped and the conditions stay on screen.
    if (!PrepareReadings()) return;
  }
  ExtractionResult result =
      ExtractionRun(std::move(conditions), method, app_.session.today / 10000, reading).Run(app_.store);
  switch (result.outcome) {
    case ExtractionResult::Outcome::InputError: {
      app_.dialogs.Message(result.message, "確認");
      const ConditionControls& row = rows_[static_cast<std::size_t>(result.row)];
      // The focus goes to the faulty field, the second one only if the error names it and the row
      // has it; a row without edits leaves the focus alone.
      QLineEdit* edit = result.secondEdit && row.edit2 ? row.edit2 : row.edit1;
      if (edit) edit->setFocus(Qt::OtherFocusReason);
      return;
    }
    case ExtractionResult::Outcome::DatabaseError:
      return;
    case ExtractionResult::Outcome::Marked:
      break;
  }
  // With nothing marked the list is not opened, and the user can change the conditions and run
  // again.
  if (result.markedCount == 0) return app_.dialogs.Message("該当データがありませんでした", "確認");
  if (OpenWindow<TTyusyutuItiranF>(app_, {}, this).Changed()) {
    // However the conditions close, the main window learns that entries left its view.
    listChanged_ = true;
    app_.ReturnText() = kChanged;
    conventions_->Confirm();
  }
  conventions_->AnnounceFocus();
}

// Finds the entries to fill, fills them, and notes a finished comparison so that the next search
// can skip it.
bool TTyusyutuInputF::PrepareReadings() {
  DataModule& store = app_.store;
  Connection& db = store.M1db();
  // The connection may still point at another data folder, and everything below would then work on
  // that folder's entries.
  if (db.Folder() != store.DataFolder()) db.PointAt(store.DataFolder());
  try {
    // Every entry's texts are compared only when something may have written them without their
    // readings: the program's own writes keep the readings with the texts, and an import adds entries
    // that have none.
    const bool compare = store.Readings().NeedsComparison();
    const std::vector<std::int64_t> ids =
        EntriesWithoutReadings(db, compare ? ReadingCheck::Compared : ReadingCheck::Missing);
    if (ids.empty()) {
      // Nothing was out of date, so the comparison counts as done; after a check for missing
      // readings only, there is nothing to note.
      if (compare) store.Readings().Compared();
      return true;
    }
    std::unique_ptr<CopyProgress> progress = app_.dialogs.ShowCopyProgress("読みを準備しています");
    std::size_t spokenTenth = 0;
    const std::size_t filled = FillReadings(db, *db.GetReadingSource(), ids, [&](std::size_t done, std::size_t total) {
      // Returning false stops the fill. progress may be null, in which case there is no window to
      // ask and the work goes on.
      if (progress && !progress->Step(std::to_string(total) + "件中 " + std::to_string(done) + "件", done, total))
        return false;
      // Every tenth of the way is said, so that a long wait is not silent.
      const std::size_t tenth = done * 10 / total;
      // Multiplying before dividing keeps the integer steps: of 4 entries the first gives 10 / 4 =
      // 2 and says 20, the second 50, the third 70, and the last nothing, because done equals
      // total. total cannot be zero, since an empty list has returned above.
      if (tenth > spokenTenth && done < total) {
        spokenTenth = tenth;
        app_.speech.VoiceSpeak(std::to_string(tenth * 10) + "パーセント");
      }
      return true;
    });
    // A fill the user stopped leaves entries whose readings are old: the next search compares again.
    if (compare && filled == ids.size()) store.Readings().Compared();
  } catch (const TesmaError& e) {
    store.ReportDatabaseError(e.what());
    return false;
  }
  // Also reached after a stopped fill: the search then runs with the readings there are, and only
  // a database error cancels it.
  return true;
}

}  // namespace tesma

/*
 * Builds the entry window from the store's field definitions and keeps one list of rows that
 * focus, keys, menus, speech and saving all work from. Rows are filled from session.inputData;
 * entering one makes it the current row, which decides the title, the spoken text and the enabled
 * menu items. A view can be turned into a correction in place by HensyuCon. Registering runs
 * InputChk, which copies the controls back into the entry, then a question, then TourokuCon, which
 * posts it to the table. The menus must exist before the rows, because building the rows sets menu
 * items.
 */
#include "entry/main_input_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "common/clock.h"
#include "common/dates.h"
#include "common/sjis.h"
#include "common/text.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "entry/byte_limit.h"
#include "entry/tango_list.h"
#include "speech/cp932_guard.h"
#include "speech/display_scheme.h"
#include "speech/menu_bar.h"
#include "speech/modal.h"
#include "speech/number_entry.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"
#include "store/definitions.h"
#include "store/entry_record.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kLabelLeft = 20;
constexpr int kLabelWidth = 100;
constexpr int kLabelFontSize = 12;
// 125 with these values. The memo's first width in AddRow is worked out from it too.
constexpr int kControlLeft = kLabelLeft + kLabelWidth + 5;
constexpr int kFirstTop = 10;
constexpr int kRowGap = 10;
// koumoku and url texts are CHARACTER(250) columns.
constexpr int kTextBytes = 250;

// Each list holds eight comma-separated sizes, and the zoom level picks one of them. The lists
// must stay equally long, since the same level indexes whichever list a row uses.
constexpr char kTimeWidths[] = "64,90,120,150,170,190,250,300";
constexpr char kSelectWidths[] = "140,180,220,250,280,300,450,600";
constexpr char kIdnoWidths[] = "50,52,53,64,80,120,160,180";
constexpr char kTimelineWidths[] = "120,150,200,250,312,407,580,720";
constexpr char kOtherWidths[] = "65,64,64,64,64,64,64,700";
constexpr char kMemoHeights[] = "200,300,400,500,600,700,800,900";

constexpr char kTimeMessage[] = "時間は0時0分から23時59分までにして下さい";
constexpr char kEditorEditCaption[] = "エディタで訂正    Ctrl+F3";
constexpr char kEditorViewCaption[] = "エディタで閲覧    Ctrl+Enter";
// The mode texts are compared and also spoken: FocusTextOf and the window title begin with mode_.
// Changing one changes what the user hears and what an opener must pass as the mode.
constexpr char kViewMode[] = "閲覧";
constexpr char kCorrectMode[] = "訂正";

// This is a substring match, so the number plays no part here. Code that needs the item's slot
// asks NumberInName, which gives 0 for a number outside the limit.
bool IsKoumoku(const std::string& name) { return name.find("koumoku") != std::string::npos; }
bool IsTime(const std::string& name) { return name == "time1" || name == "time2"; }
bool IsSelect(const std::string& name) { return name == "select1" || name == "select2" || name == "select3"; }
bool IsEditField(const std::string& name) {
  return IsKoumoku(name) || IsTime(name) || name == "idno" || name == "timeline" || name == "url";
}
// idno and timeline are shown, never typed.
bool IsFixedField(const std::string& name) { return name == "idno" || name == "timeline"; }
// The rows whose edit operations the window carries out itself rather than the control.
bool WindowEditsRow(const std::string& name) { return IsFixedField(name) || IsTime(name); }

// The number a field name ends in ("koumoku10" → 10); 0 when it is not within 1..limit.
int NumberInName(const std::string& name, int limit) {
  // Digits are gathered from the whole name. With a limit of 10, "koumoku10" gives 10 and
  // "koumoku11" gives 0. More than two digits are turned away before std::stoi, so the conversion
  // can neither throw nor overflow.
  std::string digits;
  for (char c : name) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (digits.empty() || digits.size() > 2) return 0;
  const int n = std::stoi(digits);
  return n >= 1 && n <= limit ? n : 0;
}

// A time as it may be stored: empty, or digits that make a time of day. Digits alone come from the
// keyboard; anything else only by pasting, and would not convert when stored.
bool TimeTextValid(const std::string& text) {
  // Empty text passes so that a time can be left blank or cleared; InputChk then stores the empty
  // text.
  return text.empty() || (IsAllDigits(text) && TimeInputOf(text) != kBadTime);
}

// Backspace, Tab and Enter carry control characters as their text, so they do not count as
// printable and the typing filters in KeyDown let them through.
bool IsPrintable(const QString& text) {
  return !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0) != QChar(0x7F);
}

// Accepts ASCII digits alone and is true for an empty text, so callers test for emptiness first.
bool AllDigits(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The memo as the program stores it: lines joined with CR LF, as the external editors give them back.
std::string MemoTextOf(const QPlainTextEdit& memo) {
  // toPlainText separates lines with a bare LF, so the replacement does not double a CR: "a", LF,
  // "b" becomes "a", CR, LF, "b".
  return ReplaceAll(memo.toPlainText().toStdString(), "\n", "\r\n");
}

// A one-line field that drops its selection when the user enters it; the caret stays where it was.
// Coming back to the window (from a box or the word list) keeps the selection.
class RowEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
      QLineEdit::focusInEvent(event);
      return;
    }
    // The position is read before the base handler runs, because QLineEdit selects the whole text
    // on entry by Tab. Setting the position again afterwards removes that selection and puts the
    // caret back.
    const int position = cursorPosition();
    QLineEdit::focusInEvent(event);
    setCursorPosition(position);
  }
};

}  // namespace

// ---- construction ----

TMainInputF::TMainInputF(AppContext& app, QWidget* parent, EntryWindowHooks hooks)
    : QDialog(parent), app_(app), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("MainInputF"));
  setWindowTitle(QStringLiteral("入力"));
  WindowContext context = app_.Window();
  context.openHelp = hooks_.openHelp;
  conventions_ = new WindowConventions(this, context);
  // EscapeKey handles Escape instead: it first clears a selection in the current field and closes
  // the window when there is none.
  conventions_->SetEscapeCloses(false);
  // Coming back from a box or the word list says nothing of its own; what the operation said stands.
  conventions_->SetAnnounceOnActivation(false);
  conventions_->SetKeyHandler([this](QWidget* control, QKeyEvent* key) { return KeyDown(control, key); });
  // changed_ is read when the question comes up, not now. HensyuCon resets it after a save and
  // before closing, so registered data does not count as unsaved.
  conventions_->SetDiscardQuestion("編集中のデータ", [this] { return changed_; });
  conventions_->SetOnOpened([this] { FormActivate(); });

  app_.speech.VoiceStop();
  mode_ = app_.OpenMode();
  app_.ReturnText().clear();

  // Comes before ControlAdd, which enables and disables menu actions and shows the url items while
  // it adds the rows.
  BuildMenus();
  scroll_ = new QScrollArea(this);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  rowsPanel_ = new QWidget;
  rowsPanel_->setObjectName(QStringLiteral("Rows"));
  scroll_->setWidget(rowsPanel_);
  // The filter lets eventFilter widen the stretching rows whenever the panel is resized.
  rowsPanel_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(menus_->Bar());
  layout->addWidget(scroll_);
  resize(800, 600);
  Maximise(*this);

  // The memo takes its first width from the window's width, so the window gets its size before the
  // rows are made.
  ControlAdd();
  QWidget* first = nullptr;
  for (const InputType& row : rows_) {
    if (row.control) {
      first = row.control;
      break;
    }
  }
  // A view opens on the memo if there is one, otherwise on the first row that has a control. Rows
  // with a label alone cannot take the focus.
  if (IsView() && memo_) first = memo_;
  if (first) conventions_->FocusOnOpen(first);
}

TMainInputF::~TMainInputF() = default;

namespace {

// The first text of an entry is the name BuildMenus looks the action up by, and the tag is what
// MenuClick switches on. A renamed or added entry has to be matched there.
constexpr MenuBarItem kMenus[] = {
    MenuOf("file", "ファイル(&F)"),
    ItemOf("teiseig", "訂正            F3", TMainInputF::kCorrectTag, "file"),
    ItemOf("tourokug", "登録            F5", TMainInputF::kRegisterTag, "file"),
    ItemOf("Exit1", "終了(&X)", TMainInputF::kExitTag, "file"),
    MenuOf("edit", "編集(&E)"),
    StandardEditItems("edit"),
    ItemOf("EditOpen1", kEditorEditCaption, TMainInputF::kEditorTag, "edit", {.enabled = false}),
    // Shown when there is a url row, captioned after it.
    ItemOf("Item1", "アイテムを開く(&I)     Ctrl+F4", TMainInputF::kOpenItemTag, "edit",
           {.enabled = false, .visible = false}),
    ItemOf("sansyog", "参照する     Shift+F4", TMainInputF::kBrowseTag, "edit", {.enabled = false, .visible = false}),
    ItemOf("tangog", "単語リストを開く         Ctrl+F4", TMainInputF::kWordListTag, "edit", {.enabled = false}),
};

}  // namespace

void TMainInputF::BuildMenus() {
  menus_ = new WindowMenuBar(*conventions_, kMenus, [this](const MenuBarItem& item) { MenuClick(item.tag); });
  // The edit items act on the row the user is in, also while the focus is in the menus.
  menus_->SetEditTarget([this]() -> QWidget* {
    // A choice row, or no current row, gives null, so the edit items have nothing to act on there.
    const InputType* row = Current();
    return row && (row->kind == RowKind::Edit || row->kind == RowKind::Memo) ? row->control : nullptr;
  });
  teiseig_ = menus_->Action("teiseig");
  tourokug_ = menus_->Action("tourokug");
  editMenu_ = menus_->Action("edit");
  editOpen1_ = menus_->Action("EditOpen1");
  item1_ = menus_->Action("Item1");
  sansyog_ = menus_->Action("sansyog");
  tangog_ = menus_->Action("tangog");
}

void TMainInputF::MenuClick(int tag) {
  switch (tag) {
    case kCorrectTag:
    case kRegisterTag:
      // HensyuCon checks for itself whether the operation is allowed now, so the menu and the keys
      // can both call it directly.
      return HensyuCon(tag);
    case kExitTag:
      // The answer is emptied before closing so that the opener does not take leaving the window
      // for a result.
      app_.ReturnText().clear();
      close();
      return;
    case kEditorTag:
      return MemoEditor(IsView());
    case kOpenItemTag:
      return OpenUrl();
    case kBrowseTag:
      return BrowseUrl();
    case kWordListTag:
      return TangoInsert();
    default:
      return;
  }
}

QAction* TMainInputF::Action(const std::string& name) const { return menus_->Action(name); }

// ---- the rows ----

void TMainInputF::ControlAdd() {
  // AddRow moves y down by each row's height plus the gap. With a row height of 30 the tops are
  // 10, 50 and 90. The final value becomes the panel's minimum height, which makes the scroll area
  // scroll when the rows do not fit.
  int y = kFirstTop;
  WindowBuilder form(*conventions_, WindowBuilder::Layout::None, rowsPanel_);
  for (const TeigiType& definition : app_.store.Definitions()) {
    // A definition without input gets no row, and InputChk, which walks the rows, then leaves that
    // part of the entry as it was.
    if (definition.input) AddRow(form, definition, y);
  }
  rowsPanel_->setMinimumHeight(y);
  teiseig_->setEnabled(IsView());
  tourokug_->setEnabled(false);
  ControlLock(IsView());
  // Row numbers count from 1; Current subtracts 1 and gives null when the number has no row.
  currentRow_ = 1;
}

int TMainInputF::RowWidth(const std::string& name) const {
  // Names without a list of their own, such as koumoku, url and memo, use kOtherWidths. For those
  // three the result is a minimum, as Stretch widens them to the panel.
  const char* widths = IsTime(name)         ? kTimeWidths
                       : IsSelect(name)     ? kSelectWidths
                       : name == "idno"     ? kIdnoWidths
                       : name == "timeline" ? kTimelineWidths
                                            : kOtherWidths;
  return ToInt(FieldOf(widths, ValidZoomLevel(app_.shared.display.zoomLevel)));
}

// The field name decides the control: a one-line edit, a choice or the memo. An unknown name gets
// a label without a control, so code that walks rows_ has to allow for a null control. Contents
// are set before the change signals are connected, so filling a row does not count as an edit.
void TMainInputF::AddRow(WindowBuilder& form, const TeigiType& definition, int& y) {
  const std::string& name = definition.fieldName;
  const ItiranType& entry = app_.session.inputData;
  const int rowHeight = conventions_->RowHeight();
  InputType row;
  row.fieldName = name;
  row.caption = definition.displayName;
  // The captions are the user's definitions.
  const RowSpec spec{.caption = row.caption, .name = name, .literal = true};
  int height = rowHeight;

  if (IsEditField(name)) {
    auto* edit = form.Edit<RowEdit>(spec);
    row.kind = RowKind::Edit;
    row.controlIndex = ++editCount_;
    row.control = edit;
    std::string text;
    if (name == "timeline") {
      text = DateText(entry.timeline, "年月日");
    } else if (name == "idno") {
      // An entry without a number yet shows an empty field rather than 0.
      if (entry.idNo > 0) text = std::to_string(entry.idNo);
    } else if (name == "time1" || name == "time2") {
      text = name == "time1" ? entry.time1 : entry.time2;
    } else if (name == "url") {
      text = entry.URL;
    } else if (int n = NumberInName(name, 10)) {
      text = entry.koumoku[static_cast<std::size_t>(n - 1)];
    }
    edit->setText(Q(text));
    // Attached after the opener's text, so that a longer stored text is shown whole.
    if (IsKoumoku(name) || name == "url") new ByteLimitValidator(edit, kTextBytes);
    // ControlLock skips these fields, so they stay read-only when the window changes to
    // correction.
    edit->setReadOnly(IsFixedField(name));
    edit->setGeometry(kControlLeft, y, RowWidth(name), rowHeight);
    // Qt cannot switch an input method off for one field; a closed one is asked to start in Latin.
    Qt::InputMethodHints hints = Qt::ImhNone;
    // The hints are a request to the input method and do not filter. What keeps other characters
    // out of a time row is the check in KeyDown for keys and in eventFilter for committed text.
    if (!definition.imeOn) hints = IsTime(name) ? Qt::ImhDigitsOnly | Qt::ImhPreferLatin : Qt::ImhPreferLatin;
    edit->setInputMethodHints(hints);
    if (IsTime(name) || name == "timeline") conventions_->TakeNumbers(edit);
    if (name == "url") {
      item1_->setVisible(true);
      sansyog_->setVisible(true);
      item1_->setText(Q(row.caption + "を開く      Ctrl+F4"));
      sansyog_->setText(Q(row.caption + "を参照      Shift+F4"));
    }
    connect(edit, &QLineEdit::textChanged, this, [this] {
      // FormActivate sets activated_ once the window has opened. Later changes made by code, such
      // as a chosen file path or a memo returned from the editor, pass through here too and enable
      // registering.
      if (activated_) SetChanged();
      conventions_->Guarded([this] { UpdateEditItems(); });
    });
    connect(edit, &QLineEdit::selectionChanged, this, [this] { conventions_->Guarded([this] { UpdateEditItems(); }); });
  } else if (IsSelect(name)) {
    auto* combo = form.Combo(spec);
    row.kind = RowKind::Combo;
    row.controlIndex = ++comboCount_;
    row.control = combo;
    combo->setEditable(false);
    // Without an input method, letters and digits arrive as plain key presses, which KeyDown needs
    // for the access keys.
    combo->setAttribute(Qt::WA_InputMethodEnabled, false);
    combo->setGeometry(kControlLeft, y, RowWidth(name), rowHeight);
    combo->setCurrentIndex(CombiSet(combo, NumberInName(name, 3)));
    // activated is emitted for a choice by the user and not by setCurrentIndex. Filling the list
    // therefore marks nothing as changed, and AccessKeySelect has to mark and speak its own
    // choice.
    connect(combo, &QComboBox::activated, this, [this, combo] {
      conventions_->Guarded([&] {
        if (IsView()) return;
        SetChanged();
        app_.speech.SecondReaderSpeak(combo->currentText().toStdString());
      });
    });
  } else if (name == "memo") {
    memo_ = form.Memo(spec);
    row.kind = RowKind::Memo;
    row.control = memo_;
    height = ToInt(FieldOf(kMemoHeights, ValidZoomLevel(app_.shared.display.zoomLevel)));
    // In a window 800 wide this gives 800 - 125 - 30 = 645. The floor of 100 keeps the width
    // usable in a very narrow window.
    memo_->setGeometry(kControlLeft, y, std::max(100, width() - kControlLeft - 30), height);
    memo_->setPlainText(Q(entry.Memo));
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setInputMethodHints(definition.imeOn ? Qt::ImhNone : Qt::ImhPreferLatin);
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
      if (activated_) SetChanged();
      conventions_->Guarded([this] { UpdateEditItems(); });
    });
    connect(memo_, &QPlainTextEdit::selectionChanged, this,
            [this] { conventions_->Guarded([this] { UpdateEditItems(); }); });
  }

  row.label = row.control ? form.LabelOf(row.control) : new QLabel(Q(row.caption), rowsPanel_);
  // A caption that looks like markup is shown as the characters the user wrote.
  row.label->setTextFormat(Qt::PlainText);
  row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row.label->setGeometry(kLabelLeft, y, kLabelWidth, rowHeight);
  if (QWidget* control = row.control) {
    // The control is captured rather than the row, because rows_ may move its elements as it grows
    // and a pointer to the row would dangle. The row is looked up when the text is needed.
    conventions_->SetFocusText(control, [this, control] {
      const InputType* entered = RowOfControl(control);
      return entered ? FocusTextOf(*entered) : std::string();
    });
    control->installEventFilter(this);
  }
  rows_.push_back(std::move(row));
  // The memo pushes the rows after it down by its own height, so that none lies under it.
  y += height + kRowGap;
}

// Fills the choice and returns the index to select, leaving the selecting to the caller. offered_
// runs parallel to the items, so a combo index is also an index into it. In a view the combo holds
// just the current text and offered_ stays empty, which gives the access keys and InputChk nothing
// to pick.
int TMainInputF::CombiSet(QComboBox* combo, int listNumber) {
  combo->clear();
  if (listNumber < 1) return 0;
  std::vector<Offered>& offered = offered_[static_cast<std::size_t>(listNumber - 1)];
  offered.clear();
  const std::int32_t current = app_.session.inputData.select[static_cast<std::size_t>(listNumber - 1)];
  if (IsView()) {
    combo->addItem(Q(app_.store.ChoiceText(listNumber, current)));
    return 0;
  }
  int position = -1;
  for (const SelectType& item : app_.store.Choices().List(listNumber)) {
    // A hidden item is still offered when the entry already uses it, so the stored choice is not
    // lost. With a hidden 4 and shown 7 and 9, a current 9 offers 7 and 9 and selects index 1,
    // while a current 4 offers all three and selects index 0.
    if (!item.shown && item.id != current) continue;
    if (item.id == current && position < 0) position = static_cast<int>(offered.size());
    offered.push_back({item.id, item.key});
    combo->addItem(Q(item.text));
  }
  // A current id that is not in the list falls back to the first item.
  return std::max(position, 0);
}

// The ids come in the order of the combo's items. The result is empty for a list number outside 1
// to 3 and for lists filled in a view.
std::vector<std::int32_t> TMainInputF::OfferedIds(int listNumber) const {
  std::vector<std::int32_t> ids;
  if (listNumber < 1 || listNumber > 3) return ids;
  for (const Offered& item : offered_[static_cast<std::size_t>(listNumber - 1)]) ids.push_back(item.id);
  return ids;
}

void TMainInputF::ControlLock(bool locked) {
  for (const InputType& row : rows_) {
    // Choice rows are not locked here; in a view CombiSet leaves them a single item instead.
    if (row.kind == RowKind::Edit && !IsFixedField(row.fieldName)) {
      static_cast<QLineEdit*>(row.control)->setReadOnly(locked);
    } else if (row.kind == RowKind::Memo) {
      memo_->setReadOnly(locked);
    }
  }
}

void TMainInputF::Stretch(int margin) {
  const int available = rowsPanel_->width();
  for (const InputType& row : rows_) {
    if (row.kind == RowKind::Memo ||
        (row.kind == RowKind::Edit && (IsKoumoku(row.fieldName) || row.fieldName == "url"))) {
      QWidget* control = row.control;
      // With a panel 1000 wide, a control at 125 and a margin of 30, the width is 845, unless the
      // zoom level's width is larger. Then the control keeps that and runs past the margin.
      control->resize(std::max(RowWidth(row.fieldName), available - control->x() - margin), control->height());
    }
  }
}

const TMainInputF::InputType* TMainInputF::RowOf(const std::string& fieldName) const {
  for (const InputType& row : rows_) {
    if (row.fieldName == fieldName) return &row;
  }
  return nullptr;
}

QLineEdit* TMainInputF::EditOf(const std::string& fieldName) const {
  const InputType* row = RowOf(fieldName);
  return row && row->kind == RowKind::Edit ? static_cast<QLineEdit*>(row->control) : nullptr;
}

QComboBox* TMainInputF::ComboOf(const std::string& fieldName) const {
  const InputType* row = RowOf(fieldName);
  return row && row->kind == RowKind::Combo ? static_cast<QComboBox*>(row->control) : nullptr;
}

TMainInputF::InputType* TMainInputF::RowOfControl(const QObject* control) {
  for (InputType& row : rows_) {
    // The null test matters when the window has no focus widget: a null argument must not match a
    // row that has a label alone.
    if (row.control && row.control == control) return &row;
  }
  return nullptr;
}

TMainInputF::InputType* TMainInputF::Current() {
  // The pointer returned points into rows_. It stays good while the window is open, because rows
  // are added during construction only.
  if (currentRow_ < 1 || currentRow_ > static_cast<int>(rows_.size())) return nullptr;
  InputType& row = rows_[static_cast<std::size_t>(currentRow_ - 1)];
  return row.control ? &row : nullptr;
}

// ---- activation, focus and what is said ----

void TMainInputF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Every window's labels take the zoom level's size when it first shows; these keep their own, and
  // this window's key filter goes in front of the conventions' again so that it sees keys first.
  for (const InputType& row : rows_) {
    QFont font = row.label->font();
    font.setPointSize(kLabelFontSize);
    row.label->setFont(font);
    if (row.control) row.control->installEventFilter(this);
  }
}

void TMainInputF::FormActivate() {
  // The rows are fitted before activated_ is set, and from then on text changes count as the
  // user's. Without a focused row there is no field to read, so the title is said instead.
  Stretch(30);
  if (IsView()) editOpen1_->setText(QString::fromUtf8(kEditorViewCaption));
  activated_ = true;
  InputType* row = RowOfControl(focusWidget());
  if (!row) {
    conventions_->Announce(windowTitle().toStdString());
    return;
  }
  ControlEnter(*row);
  conventions_->Announce(FocusTextOf(*row));
}

std::string TMainInputF::RowPart(const InputType& row) const {
  const bool view = mode_ == kViewMode;
  switch (row.kind) {
    case RowKind::Edit: {
      const std::string text = static_cast<QLineEdit*>(row.control)->text().toStdString();
      if (view || IsFixedField(row.fieldName)) return text;
      return "の　文字入力 " + text;
    }
    case RowKind::Combo: {
      const std::string text = static_cast<QComboBox*>(row.control)->currentText().toStdString();
      return view ? text : "の　選択 " + text;
    }
    case RowKind::Memo:
      // A view reads out the whole memo; while editing, only the line with the caret is said.
      if (view) return memo_->toPlainText().toStdString();
      return "の　文字入力 " + memo_->textCursor().block().text().toStdString();
    case RowKind::None:
      break;
  }
  return {};
}

std::string TMainInputF::FocusTextOf(const InputType& row) const {
  return mode_ + " " + row.caption + " " + RowPart(row);
}

void TMainInputF::ControlEnter(InputType& row) {
  // The row must be an element of rows_ itself, not a copy, as its number comes from its address:
  // the third element gives 3.
  currentRow_ = static_cast<int>(&row - rows_.data()) + 1;
  setWindowTitle(Q(mode_ + " " + row.caption));
  SetRowMenus(row);
  scroll_->ensureWidgetVisible(row.control, 0, 0);
}

// KeyDown tests the enabled state of the browse item for Shift+F4, so what is set here governs the
// key as well as the menu. Opening the url item stays possible in a view, while browsing and the
// word list do not.
void TMainInputF::SetRowMenus(const InputType& row) {
  const bool view = IsView();
  const bool isUrl = row.fieldName == "url";
  const bool isMemo = row.kind == RowKind::Memo;
  sansyog_->setEnabled(isUrl && !view);
  editMenu_->setEnabled(row.kind != RowKind::Combo);
  tangog_->setEnabled((IsKoumoku(row.fieldName) || isMemo) && !view);
  item1_->setEnabled(isUrl);
  editOpen1_->setEnabled(isMemo);
  UpdateEditItems();
}

void TMainInputF::FocusRow(InputType& row) {
  // When setFocus really moves the focus, the focus event leads to ControlEnter through
  // eventFilter. The branch below covers the case where no such event has come yet.
  const bool had = row.control->hasFocus();
  row.control->setFocus(Qt::OtherFocusReason);
  // A window not active again yet takes the focus only when it is; that entry is not announced.
  if (!had && !row.control->hasFocus()) {
    ControlEnter(row);
    conventions_->Announce(FocusTextOf(row));
  }
}

void TMainInputF::SetChanged() {
  // Changing to correction mode does not enable registering by itself; the first change does.
  changed_ = true;
  tourokug_->setEnabled(true);
}

bool TMainInputF::eventFilter(QObject* watched, QEvent* event) {
  // The lambda cannot return the filter's answer, so it is passed out here. An early return inside
  // leaves it false and the event goes on to the control.
  bool taken = false;
  conventions_->Guarded([&] {
    if (watched == rowsPanel_) {
      // Stretch resizes the controls and not the panel, so it does not set off another resize of
      // the panel.
      if (event->type() == QEvent::Resize) Stretch(activated_ ? 30 : 35);
      return;
    }
    InputType* row = RowOfControl(watched);
    if (!row) return;
    switch (event->type()) {
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from a popup or the menu bar is not a new entry; the title and the menu
        // items still belong to this row.
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) ControlEnter(*row);
        break;
      }
      case QEvent::KeyRelease:
        // A choice row has no reading of its own on key release: choosing said the item already.
        taken = row->kind == RowKind::Combo;
        break;
      case QEvent::InputMethod: {
        // Qt hands a commit to a read-only field too; and the time rows take digits only, from the
        // input method as from the keyboard.
        const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
        auto* edit = qobject_cast<QLineEdit*>(row->control);
        const bool readOnly = edit ? edit->isReadOnly() : row->kind == RowKind::Memo && memo_->isReadOnly();
        // Text still being composed has an empty commit and passes, so the composition stays
        // visible. The commit is folded before the digit test, and refused text is dropped whole
        // rather than filtered.
        taken = !commit.isEmpty() && (readOnly || (IsTime(row->fieldName) && !AllDigits(FoldedNumberText(commit))));
        break;
      }
      default:
        break;
    }
  });
  return taken;
}

// ---- keys ----

bool TMainInputF::KeyDown(QWidget* control, QKeyEvent* key) {
  // Returning true means the key is used up here. The keypad flag is dropped so that keypad keys
  // match the plain-key tests; the choice rows read it again from the event itself.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  // Tested before the modifiers, so F5 is used up with any of them held and also while registering
  // is disabled.
  if (key->key() == Qt::Key_F5) {
    if (tourokug_->isEnabled()) HensyuCon(kRegisterTag);
    return true;
  }
  if (modifiers & Qt::AltModifier) return false;
  enum class Mod { None, Ctrl, Shift };
  // Ctrl wins when both are held, so Ctrl+Shift+C is handled as Ctrl+C.
  const Mod mod = modifiers & Qt::ControlModifier ? Mod::Ctrl : modifiers & Qt::ShiftModifier ? Mod::Shift : Mod::None;
  InputType* row = RowOfControl(control);
  const int code = key->key();
  const bool memoRow = row && row->kind == RowKind::Memo;

  switch (code) {
    case Qt::Key_Escape:
      return EscapeKey(row);
    case Qt::Key_F3:
      if (mod == Mod::None && teiseig_->isEnabled()) {
        HensyuCon(kCorrectTag);
      } else if (mod == Mod::Ctrl && memoRow && !IsView()) {
        MemoEditor(false);
      }
      // Used up even when nothing ran, so that neither the control nor the dialog acts on it.
      return true;
    case Qt::Key_F4:
      if (mod == Mod::Shift && sansyog_->isEnabled()) {
        BrowseUrl();
      } else if (mod == Mod::Ctrl && row && row->fieldName == "url") {
        // Ctrl+F4 depends on the row: it opens the item on the url row, also in a view, and the
        // word list on a koumoku or memo row while editing.
        OpenUrl();
      } else if (mod == Mod::Ctrl && row && (IsKoumoku(row->fieldName) || memoRow) && !IsView()) {
        TangoInsert();
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (mod == Mod::Ctrl) {
        if (memoRow && IsView()) {
          MemoEditor(true);
          return true;
        }
        return false;
      }
      if (row && row->kind == RowKind::Edit) {
        // In a view Enter on a one-line field is used up without effect. The memo and the choice
        // rows do not come here, so the memo still gets its line break.
        if (!IsView()) EnterKey(*row);
        return true;
      }
      return false;
    default:
      break;
  }
  if (!row) return false;
  if ((row->kind == RowKind::Edit || memoRow) && mod == Mod::Ctrl &&
      (code == Qt::Key_A || code == Qt::Key_C || code == Qt::Key_V || code == Qt::Key_X)) {
    return EditKey(*row, key);
  }
  if (row->kind == RowKind::Combo) {
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    // The 5 of the main row searches for the character "5", while the keypad's 5 gives 96 + 5 =
    // 101, the character "e". Letters are sent as capitals, codes 65 to 90, so they do not collide
    // with the keypad's codes.
    if (modifiers == Qt::NoModifier && code >= Qt::Key_0 && code <= Qt::Key_9) {
      // The key's code as a character: the keypad's digits are the codes 96 to 105.
      AccessKeySelect(*row, std::string(1, static_cast<char>(keypad ? 96 + (code - Qt::Key_0) : code)));
      return true;
    }
    if (modifiers == Qt::NoModifier && code >= Qt::Key_A && code <= Qt::Key_Z) {
      AccessKeySelect(*row, std::string(1, static_cast<char>(code)));
      return true;
    }
    // No choosing by the items' texts: a choice row changes by its arrows and its access keys.
    return mod != Mod::Ctrl && IsPrintable(key->text());
  }
  // Digits go on to the field and other printable characters are swallowed. Ctrl combinations are
  // let through, as pasting is checked later by TimeTextValid.
  if (IsTime(row->fieldName) && mod != Mod::Ctrl && IsPrintable(key->text())) return !AllDigits(key->text());
  return false;
}

bool TMainInputF::EditKey(InputType& row, QKeyEvent* key) {
  // KeyDown passes on A, C, V and X only, which is why the last case can stand for Cut without a
  // test.
  const EditOp op = key->key() == Qt::Key_A   ? EditOp::SelectAll
                    : key->key() == Qt::Key_C ? EditOp::Copy
                    : key->key() == Qt::Key_V ? EditOp::Paste
                                              : EditOp::Cut;
  // The enabled states are refreshed first, since the next line decides by them whether the
  // operation may run. A disabled one uses up the key and does nothing.
  UpdateEditItems();
  if (!menus_->EditOpEnabled(op)) return true;
  if (WindowEditsRow(row.fieldName)) {
    menus_->RunEditOp(op);
    return true;
  }
  // The control cuts, copies and pastes by itself and the conventions say the word.
  if (op == EditOp::SelectAll) {
    if (row.kind == RowKind::Memo) {
      memo_->selectAll();
    } else {
      static_cast<QLineEdit*>(row.control)->selectAll();
    }
  }
  // The key goes on, so the control still carries out the copy, cut or paste. After Select All its
  // own handling just selects the same text again.
  return false;
}

void TMainInputF::UpdateEditItems() { menus_->UpdateEditItems(); }

// Called for one-line edit rows outside a view, which is what makes the casts to QLineEdit valid
// here and in the two methods it calls.
void TMainInputF::EnterKey(InputType& row) {
  if (IsTime(row.fieldName)) {
    TimeEnter(row);
  } else if (row.fieldName == "timeline") {
    DateEnter(row);
  } else {
    conventions_->SpeakLater(static_cast<QLineEdit*>(row.control)->text().toStdString());
  }
}

void TMainInputF::TimeEnter(InputType& row) {
  const std::string text = static_cast<QLineEdit*>(row.control)->text().toStdString();
  if (!TimeTextValid(text)) {
    app_.dialogs.Message(kTimeMessage);
    return;
  }
  const std::int32_t time = TimeInputOf(text);
  // A result of 0 or less is neither stored nor spoken here; the field's text still reaches the
  // entry through InputChk when registering.
  if (time <= 0) return;
  (row.fieldName == "time1" ? app_.session.inputData.time1 : app_.session.inputData.time2) = std::to_string(time);
  conventions_->SpeakLater(TimeText(std::to_string(time)));
}

void TMainInputF::DateEnter(InputType& row) {
  auto* edit = static_cast<QLineEdit*>(row.control);
  const std::int32_t date = DateInputOf(edit->text().toStdString(), CurrentYear());
  if (date <= 0) {
    app_.dialogs.Message("日付入力エラー");
    return;
  }
  // The field is rewritten in the same form AddRow uses for the timeline, so what is shown and
  // what is said agree.
  const std::string shown = DateText(date, "年月日");
  edit->setText(Q(shown));
  conventions_->SpeakLater(shown);
}

bool TMainInputF::EscapeKey(InputType* row) {
  if (row && row->kind == RowKind::Edit && static_cast<QLineEdit*>(row->control)->hasSelectedText()) {
    static_cast<QLineEdit*>(row->control)->deselect();
    conventions_->SpeakLater("範囲　クリア ");
    return true;
  }
  if (row && row->kind == RowKind::Memo && memo_->textCursor().hasSelection()) {
    // textCursor returns a copy, so clearing its selection has no effect on the memo until the
    // cursor is set back.
    QTextCursor cursor = memo_->textCursor();
    cursor.clearSelection();
    memo_->setTextCursor(cursor);
    conventions_->SpeakLater("範囲　クリア ");
    return true;
  }
  app_.ReturnText().clear();
  close();
  return true;
}

void TMainInputF::AccessKeySelect(InputType& row, const std::string& keyText) {
  auto* combo = static_cast<QComboBox*>(row.control);
  const int listNumber = NumberInName(row.fieldName, 3);
  if (listNumber > 0) {
    const std::vector<Offered>& offered = offered_[static_cast<std::size_t>(listNumber - 1)];
    const int count = static_cast<int>(offered.size());
    auto search = [&](int from) {
      for (int i = from; i < count; ++i) {
        if (offered[static_cast<std::size_t>(i)].key == keyText) return i;
      }
      return -1;
    };
    const int selected = combo->currentIndex();
    int found = -1;
    // The search starts after the selected item and wraps round, so pressing a key repeatedly
    // walks through the items that share it. With keys A, B, A, C, pressing A at index 0 goes to
    // 2, and pressing it again finds nothing at 3, wraps and goes to 0.
    if (selected > 0) {
      found = selected == count - 1 ? search(0) : search(selected + 1);
      if (found < 0) found = search(0);
    } else {
      found = search(1);
    }
    if (found >= 0) {
      combo->setCurrentIndex(found);
      SetChanged();
    }
  }
  // Spoken also when no item has the key, so the user hears which choice still stands.
  app_.speech.SecondReaderSpeak(combo->currentText().toStdString());
}

// ---- modes, validation and saving ----

void TMainInputF::HensyuCon(int tag) {
  if (tag == kCorrectTag) {
    if (!IsView()) return;
    // The mode changes before the rest, because refilling the choices and the text from RowPart
    // below both depend on it.
    mode_ = kCorrectMode;
    app_.OpenMode() = mode_;
    editOpen1_->setText(QString::fromUtf8(kEditorEditCaption));
    ControlLock(false);
    app_.speech.VoiceStop();
    teiseig_->setEnabled(false);
    for (InputType& row : rows_) {
      if (row.kind != RowKind::Combo) continue;
      auto* combo = static_cast<QComboBox*>(row.control);
      // In a view each choice held its current text alone; now it gets its full list. Setting the
      // index does not emit activated, so this does not count as a change.
      combo->setCurrentIndex(CombiSet(combo, NumberInName(row.fieldName, 3)));
    }
    if (InputType* row = Current()) {
      SetRowMenus(*row);
      conventions_->SpeakLater(std::string(kCorrectMode) + " " + row->caption + RowPart(*row));
      setWindowTitle(Q(std::string(kCorrectMode) + " " + row->caption));
    }
    return;
  }
  if (tag == kRegisterTag) {
    if (!tourokug_->isEnabled() || !InputChk()) return;
    // InputChk has already copied the fields into session.inputData by now. Answering no leaves
    // the window open with the changes still marked as unsaved.
    if (!app_.dialogs.YesNo("編集中のデータを登録しますか")) return;
    TourokuCon();
    changed_ = false;
    conventions_->CloseConfirmed(kChanged);
  }
}

// Copies row by row into the entry and stops at the first bad time, with the focus put on that
// row. Rows before it have been copied by then, so a false result does not mean the entry is
// untouched.
bool TMainInputF::InputChk() {
  ItiranType& entry = app_.session.inputData;
  for (InputType& row : rows_) {
    const std::string& name = row.fieldName;
    if (row.kind == RowKind::Edit) {
      const std::string text = static_cast<QLineEdit*>(row.control)->text().toStdString();
      if (IsTime(name)) {
        if (!TimeTextValid(text)) {
          app_.dialogs.Message(kTimeMessage);
          FocusRow(row);
          return false;
        }
        (name == "time1" ? entry.time1 : entry.time2) = text;
      } else if (name == "timeline") {
        // A text that gives no date leaves the entry's date as it was and does not stop the
        // registering.
        if (const std::int32_t date = DateInputOf(text, CurrentYear()); date > 0) entry.timeline = date;
      } else if (name == "url") {
        entry.URL = text;
      } else if (IsKoumoku(name)) {
        if (const int n = NumberInName(name, 10)) entry.koumoku[static_cast<std::size_t>(n - 1)] = text;
      }
    } else if (row.kind == RowKind::Combo) {
      const int n = NumberInName(name, 3);
      if (n == 0) continue;
      const std::vector<Offered>& offered = offered_[static_cast<std::size_t>(n - 1)];
      const int position = static_cast<QComboBox*>(row.control)->currentIndex();
      // With nothing offered or nothing selected, the entry keeps its stored choice.
      if (position >= 0 && position < static_cast<int>(offered.size())) {
        entry.select[static_cast<std::size_t>(n - 1)] = offered[static_cast<std::size_t>(position)].id;
      }
    } else if (row.kind == RowKind::Memo) {
      entry.Memo = MemoTextOf(*memo_);
    }
  }
  return true;
}

void TMainInputF::TourokuCon() {
  ItiranType& entry = app_.session.inputData;
  ScopedTable table(app_.store.Table(), kYoteiTable);
  // Without a memo row the window never showed the memo, so the stored one stays.
  PostEntry(*table, entry, memo_ ? MemoField::Write : MemoField::Keep);
  // The number is read back after posting, so a newly added entry carries the one the table holds.
  // The old value serves as the fallback.
  entry.idNo = static_cast<std::int32_t>(VariantInt(table->Field("idNo"), entry.idNo));
}

int TMainInputF::CurrentYear() const {
  // A zero today means the session has no date set, and the clock's local date is used instead.
  if (app_.session.today != 0) return YearOf(app_.session.today);
  return ToLocal(app_.clock.Now()).year;
}

// ---- the memo's editor, the url row and the word list ----

void TMainInputF::MemoEditor(bool readOnly) {
  // Without a memo row or an editor hook the command does nothing. A read-only call, or one that
  // returns no text, leaves the memo alone; otherwise the whole text is replaced, which marks the
  // entry as changed.
  if (!memo_ || !hooks_.editMemo) return;
  std::optional<std::string> returned = hooks_.editMemo(MemoTextOf(*memo_), readOnly);
  if (readOnly || !returned) return;
  memo_->setPlainText(Q(*returned));
}

void TMainInputF::OpenUrl() {
  QLineEdit* edit = EditOf("url");
  if (!edit || edit->text().isEmpty()) return;
  app_.shell.Open(edit->text().toStdString());
}

void TMainInputF::BrowseUrl() {
  QLineEdit* edit = EditOf("url");
  if (!edit || IsView()) return;
  const std::string chosen = app_.dialogs.ChooseFile("開く", app_.paths.ProgramFolderText(), {});
  if (chosen.empty()) return;
  // What the row stores must fit its column and the program's files whole, or it is no path at all.
  if (!CanCp932Hold(chosen)) {
    conventions_->SpeakLater(kRefusedCharText);
    return;
  }
  // The limit counts CP932 bytes, not characters: 125 two-byte characters make exactly 250 and
  // fit, while 126 make 252 and are refused.
  if (Cp932Length(chosen) > static_cast<std::size_t>(kTextBytes)) {
    app_.dialogs.Message("ファイルのパスが長すぎるため取り込めません");
    return;
  }
  if (!app_.dialogs.YesNo("取り込みますか")) return;
  edit->setText(Q(chosen));
}

void TMainInputF::TangoInsert() {
  InputType* row = Current();
  if (!row || IsView() || !(IsKoumoku(row->fieldName) || row->kind == RowKind::Memo)) return;
  const std::string word = TangoistOpen(app_, this);
  if (word.empty()) return;
  if (row->kind == RowKind::Memo) {
    memo_->insertPlainText(Q(word));
    conventions_->SpeakLater(row->caption + " " + word);
    return;
  }
  // A field keeps to its byte limit; what is said is what went in, so a cut word is not heard whole.
  auto* edit = static_cast<QLineEdit*>(row->control);
  // insert replaces a selection, so the new text begins at the selection's start rather than at
  // the caret. With the caret at 2 and two characters let in, it ends at 4 and mid(2, 2) gives
  // just those two.
  const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  edit->insert(Q(word));
  const QString inserted = edit->text().mid(caret, edit->cursorPosition() - caret);
  conventions_->SpeakLater(row->caption + " " + inserted.toStdString());
}

bool RunEntryWindow(AppContext& app, QWidget* parent, const std::string& mode, EntryWindowHooks hooks) {
  WindowAnswer answer = OpenWindow<TMainInputF>(app, {.mode = mode}, parent, std::move(hooks));
  // The opener may also read the answer where windows leave it.
  app.ReturnText() = answer.text;
  // The answer's mode is used instead of the mode parameter, since a window opened as a view may
  // have changed to correction before it closed.
  app.OpenMode() = answer.mode;
  return answer.Changed();
}

}  // namespace tesma

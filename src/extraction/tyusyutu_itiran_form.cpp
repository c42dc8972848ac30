/*
 * Shows the extracted entries in a grid, either all together or one registration date at a time,
 * and lets the user mark, copy, cut, delete, correct, view and export them. GridSet is the one
 * place that reads entries_ from the database, and the model draws directly from that vector, so a
 * change to it must be followed by Reset or Changed on the model. Keys and menu items lead to the
 * same methods, with the enabled state of the menu actions deciding for both. CheckCountCon
 * derives that state from the marks and has to run after they change.
 */
#include "extraction/tyusyutu_itiran_form.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>
#include <filesystem>

#include "common/ini.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "entry/external_editor.h"
#include "entry/main_input_form.h"
#include "main/view_logic.h"
#include "speech/menu_bar.h"
#include "speech/modal.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// MenuClick and the calls of Action find items by these names. The keys written in the captions
// are acted on in KeyDown, so a shortcut has to be changed in both places.
constexpr MenuBarItem kMenus[] = {
    MenuOf("file0", "ファイル(&F)"),
    // The export items follow the marks, and stay disabled while the export is not part of the program.
    MenuOf("file5", "ファイル保存(&F)", "file0"),
    ItemOf("TextOut1", "TEXTファイル(&T)", TTyusyutuItiranF::kTextOutTag, "file5", {.enabled = false}),
    ItemOf("TextOut2", "CSVファイル(&C)", TTyusyutuItiranF::kCsvOutTag, "file5", {.enabled = false}),
    ItemOf("TextOut3", "iCalendarファイル(&I)", TTyusyutuItiranF::kIcalOutTag, "file5", {.enabled = false}),
    ItemOf("TextOutView1", "書き出し先フォルダを開く", 8, "file0", {.enabled = false}),
    ItemOf("exit1", "抽出状態解除(&X)", TTyusyutuItiranF::kExitTag, "file0"),
    MenuOf("hensyu0", "データ編集(&E)"),
    ItemOf("file2", "データ訂正(&U)            F3", TTyusyutuItiranF::kCorrectTag, "hensyu0"),
    ItemOf("file3", "データ閲覧            Enter", TTyusyutuItiranF::kViewTag, "hensyu0"),
    ItemOf("searthen1", "データ切り取り(&T)         Ctrl+X", TTyusyutuItiranF::kCutTag, "hensyu0", {.enabled = false}),
    ItemOf("searthen2", "データコピー(&C)            Ctrl+C", TTyusyutuItiranF::kCopyTag, "hensyu0",
           {.enabled = false}),
    ItemOf("searthen4", "データ削除(&D)         Ctrl+D       ", TTyusyutuItiranF::kDeleteTag, "hensyu0",
           {.enabled = false}),
    ItemOf("searthen5", "全データ選択(&A)          Ctrl+A", TTyusyutuItiranF::kMarkAllTag, "hensyu0"),
    ItemOf("searthen6", "全データ選択解除(&K)", TTyusyutuItiranF::kClearMarksTag, "hensyu0", {.enabled = false}),
    ItemOf("EditerOpen1", "エディタで訂正     Ctrl+F3", 2, "hensyu0"),
    ItemOf("EditerOpen2", "エディタで閲覧     Ctrl+Enter", 1, "hensyu0"),
    ItemOf("CellCopy1", "セル内容コピー", 3, "hensyu0"),
    ItemOf("ItemOpen", "アイテムを開く(&I)     Ctrl+F4", 4, "hensyu0", {.enabled = false, .visible = false}),
    MenuOf("hyoji0", "表示(&V)"),
    MenuOf("hyoji3", "表示形式(&T)            Ctrl+F1", "hyoji0"),
    ItemOf("hyoji1", "登録日表示", TTyusyutuItiranF::kDayFormTag, "hyoji3"),
    ItemOf("hyoji2", "一覧表示", TTyusyutuItiranF::kListFormTag, "hyoji3"),
    MenuOf("hyoji4", "表示規定設定", "hyoji3"),
    ItemOf("H1", "登録日表示", TTyusyutuItiranF::kDayFormTag, "hyoji4"),
    ItemOf("H2", "一覧表示", TTyusyutuItiranF::kListFormTag, "hyoji4"),
};

}  // namespace

// The grid's cells straight from the entries: one row per entry (one empty row when there is none).
class ItiranModel final : public QAbstractTableModel {
 public:
  // Keeps references, not copies: the window's vectors and the store's choice lists must outlive
  // the model, and new contents are seen as soon as the view is told of them.
  ItiranModel(const std::vector<ListColumn>& columns, const std::vector<ItiranType>& entries,
              const ChoiceLists& choices, QObject* parent)
      : QAbstractTableModel(parent), columns_(columns), entries_(entries), choices_(choices) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    // With no entries one blank row remains, so the grid still has a current cell. Callers must
    // therefore compare a row with entries_.size() and not with rowCount.
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(entries_.size()));
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::AccessibleTextRole) return SpokenCellText(index);
    const std::string& field = columns_[static_cast<std::size_t>(index.column())].field;
    if (role == Qt::TextAlignmentRole) {
      // Only the alignment depends on the field: numbers to the right, times in the centre, the
      // rest to the left.
      if (field == "no" || field == "idno") return int(Qt::AlignRight | Qt::AlignVCenter);
      if (field == "timeline" || field == "time1" || field == "time2") return int(Qt::AlignCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    return Q(Text(index.row(), index.column()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Q(columns_[static_cast<std::size_t>(section)].header);
  }
  std::string Text(int row, int column) const {
    // Covers the blank row of an empty list and the row -1 of an invalid index, before anything is
    // looked up.
    if (row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return {};
    const ItiranType& e = entries_[static_cast<std::size_t>(row)];
    // Column 0 is not read from the entry: it counts from 1 and shows the mark, so the third row
    // reads "3", or "3C" when marked.
    if (column == 0) return std::to_string(row + 1) + (e.marked ? "C" : "");
    return ListCellText(columns_[static_cast<std::size_t>(column)].field, e, choices_);
  }
  // To be called once entries_ has been replaced. A reset drops the view's current cell, which is
  // why GridSet sets it again.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // Marks show only in column 0, so only that column is redrawn, and the current cell stays where
  // it is.
  void Changed() { Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0)); }

 private:
  const std::vector<ListColumn>& columns_;
  const std::vector<ItiranType>& entries_;
  const ChoiceLists& choices_;
};

// columns_ must be filled before the model, the column widths and the test for a url column use
// it, and dates_ before the first GridSet, which picks its date from there.
TTyusyutuItiranF::TTyusyutuItiranF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("TyusyutuItiranF"));
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  columns_ = ExtractionColumnsOf(app_.store.Definitions());
  // Only a stored "1" opens the window by date; a missing or different value gives the full list.
  listForm_ = ReadSetting(app_.paths.HasetIni(), haset::kExtractionListForm) != "1";

  auto* layout = new QVBoxLayout(this);
  grid1_ = new QTableView(this);
  grid1_->setObjectName(QStringLiteral("Grid1"));
  model_ = new ItiranModel(columns_, entries_, app_.store.Choices(), grid1_);
  grid1_->setModel(model_);
  PrepareGrid(grid1_);
  layout->addWidget(grid1_);
  WindowBuilder form(c, WindowBuilder::Layout::None);
  GridOptions options;
  options.skipEmptyCells = true;
  options.homeWithoutHeaderOnFirstRow = true;
  // These functions read entries_ at the time of the call, so they need no renewal when GridSet
  // refills it.
  options.isEmpty = [this] { return entries_.empty(); };
  options.cellReading = [this](int row, int column) {
    const std::string text = model_->Text(row, column);
    // The number column and the blank row are read as they stand; other cells go through
    // ListCellReading with their header and entry.
    if (column == 0 || row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return text;
    const ListColumn& col = columns_[static_cast<std::size_t>(column)];
    return ListCellReading(col.header, col.field, text, entries_[static_cast<std::size_t>(row)]);
  };
  form.Grid(grid1_, {.caption = "抽出結果", .name = "Grid1", .label = false}, options);

  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { MenuClick(item.name, item.tag); });
  layout->setMenuBar(menus_->Bar());
  // Two independent pairs: hyoji1 and hyoji2 show the form in use, H1 and H2 the saved default.
  // They agree here because the window opens in the default form.
  for (const char* name : {"hyoji1", "hyoji2", "H1", "H2"}) menus_->Action(name)->setCheckable(true);
  menus_->Action(listForm_ ? "hyoji2" : "hyoji1")->setChecked(true);
  menus_->Action(listForm_ ? "H2" : "H1")->setChecked(true);

  const bool hasUrl =
      std::any_of(columns_.begin(), columns_.end(), [](const ListColumn& col) { return col.field == "url"; });
  menus_->Action("ItemOpen")->setVisible(hasUrl);
  // Connected after setModel, because a view gets a new selection model along with its model and a
  // connection to the old one would be lost. The item is enabled only while the current cell is in
  // the url column.
  connect(grid1_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
    const bool onUrl = now.isValid() && columns_[static_cast<std::size_t>(now.column())].field == "url";
    menus_->Action("ItemOpen")->setEnabled(onUrl);
  });
  c.SetKeyHandler([this](QWidget*, QKeyEvent* key) { return KeyDown(key); });
  c.KeepGeometry("tyusyutuitiran");
  c.KeepColumnWidths(grid1_, "tyusyutuitiran", ColumnKeysOf(columns_));
  c.SetAnnounceOnActivation(false);
  c.FocusOnOpen(grid1_);
  dates_ = ExtractedDates(app_.store.M1db());
  GridSet();
  // The first announcement waits for the opening and joins the title, set by GridSet, to the
  // reading of the current row.
  c.SetOnOpened([this] { conventions_->SpeakLater(windowTitle().toStdString() + " " + RowReading(0)); });
}

TTyusyutuItiranF::~TTyusyutuItiranF() = default;

int TTyusyutuItiranF::MarkedCount() const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const ItiranType& e) { return e.marked; }));
}

// Gives 0 when there is no current cell, and 0 for the blank row too, so users of an entry must
// check the result against entries_.size().
int TTyusyutuItiranF::CurrentRow() const { return grid1_->currentIndex().isValid() ? grid1_->currentIndex().row() : 0; }

// Refills the list for the current form and date, puts the cursor on the first cell and renews
// title and menu. The old entries go together with their marks, so whatever is needed from them
// has to be taken out beforehand.
void TTyusyutuItiranF::GridSet() {
  // Deleting can shorten dates_: at position 2 of three dates, losing one leaves two and the
  // position becomes 1. The test for empty keeps size() - 1 from wrapping round.
  if (!dates_.empty()) datePosition_ = std::min(datePosition_, dates_.size() - 1);
  std::optional<std::int32_t> date;
  // An absent date asks for the entries of all dates. In the date form with no dates left, 0 is
  // passed instead, so the query is still one for a single date.
  if (!listForm_) date = dates_.empty() ? 0 : dates_[datePosition_];
  entries_ = ExtractedEntries(app_.store.M1db(), date);
  model_->Reset();
  grid1_->setCurrentIndex(model_->index(0, 0));
  setWindowTitle(Q(ExtractionCaption(dates_, listForm_, datePosition_, static_cast<int>(entries_.size()))));
  const bool any = !entries_.empty();
  menus_->Action("file2")->setEnabled(any);
  menus_->Action("file3")->setEnabled(any);
  CheckCountCon();
}

std::string TTyusyutuItiranF::RowReading(int column) const {
  return conventions_->GridOf(grid1_)->RowReading(CurrentRow(), column);
}

// Speaks the current row from the current column on, with lead in front when there is one; call it
// after GridSet so that the new row is read.
void TTyusyutuItiranF::Announce(const std::string& lead) {
  const int column = grid1_->currentIndex().isValid() ? grid1_->currentIndex().column() : 0;
  conventions_->SpeakLater(lead.empty() ? RowReading(column) : lead + " " + RowReading(column));
}

// Returns true for keys that are used up here. Shortcuts ask the menu action first, so a key
// cannot do what its menu item refuses at that moment.
bool TTyusyutuItiranF::KeyDown(QKeyEvent* key) {
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
  auto enabled = [this](const char* name) { return menus_->Action(name)->isEnabled(); };
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (ctrl) {
        EditerCon(EditorMode::View);
      } else if (plain && enabled("file3")) {
        HensyuCon(kViewTag);
      }
      return true;
    case Qt::Key_Space:
      ToggleMark();
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      // Page keys change the date only in the date form, but without modifiers they are consumed
      // in the list form as well.
      if (plain && !listForm_) PageDate(key->key() == Qt::Key_PageUp ? -1 : 1);
      return plain;
    case Qt::Key_F3:
      if (plain && enabled("file2")) HensyuCon(kCorrectTag);
      if (ctrl && enabled("file2") && enabled("EditerOpen1")) EditerCon(EditorMode::Edit);
      return true;
    case Qt::Key_F4:
      if (ctrl && enabled("ItemOpen")) ItemOpenCon();
      // Here and for the letters below, only the combination with Ctrl is claimed, and it is
      // claimed even if its item is disabled; otherwise the key goes on to the grid.
      return ctrl;
    case Qt::Key_A:
      if (ctrl && enabled("searthen5")) MarkAll(true);
      return ctrl;
    case Qt::Key_C:
      if (ctrl && enabled("searthen2")) SeratCopyCon();
      return ctrl;
    case Qt::Key_D:
      if (ctrl && enabled("searthen4")) SeratDelCon(true);
      return ctrl;
    case Qt::Key_X:
      if (ctrl && enabled("searthen1")) SeratCutCon();
      return ctrl;
    default:
      return false;
  }
}

// Goes by name first, because hyoji1 and H1 carry the same tag and yet do different things: one
// changes the view, the other the default.
void TTyusyutuItiranF::MenuClick(const std::string& name, int tag) {
  if (name == "exit1") {
    close();
    return;
  }
  // The tag tells HensyuCon whether to correct or only to view.
  if (name == "file2" || name == "file3") return HensyuCon(tag);
  if (name == "TextOut1" || name == "TextOut2" || name == "TextOut3") {
    std::vector<std::int32_t> ids;
    for (const ItiranType& e : entries_)
      if (e.marked) ids.push_back(e.idNo);
    // openExport may be unset, so it is tested before the call. It receives the ids as a list of
    // its own, independent of a later refill of entries_.
    if (!ids.empty() && app_.openExport) app_.openExport(this, tag, std::move(ids));
    return;
  }
  if (name == "TextOutView1") {
    const std::filesystem::path folder = app_.session.exportFolder;
    std::error_code ec;
    // The overload with an error code reports an unreachable folder as false instead of throwing,
    // so both cases end in the message.
    if (!std::filesystem::is_directory(folder, ec)) return app_.dialogs.Message("ファイル保存先フォルダがありません");
    return app_.shell.Open(folder.string());
  }
  if (name == "searthen1") return SeratCutCon();
  if (name == "searthen2") return SeratCopyCon();
  if (name == "searthen4") return SeratDelCon(true);
  if (name == "searthen5" || name == "searthen6") return MarkAll(tag == kMarkAllTag);
  if (name == "CellCopy1") {
    const QModelIndex at = grid1_->currentIndex();
    QApplication::clipboard()->setText(Q(model_->Text(at.row(), at.column())));
    return conventions_->SpeakLater("セルコピー");
  }
  if (name == "EditerOpen1") return EditerCon(EditorMode::Edit);
  if (name == "EditerOpen2") return EditerCon(EditorMode::View);
  if (name == "ItemOpen") return ItemOpenCon();
  if (name == "hyoji1" || name == "hyoji2") return HyojiClick(tag);
  if (name == "H1" || name == "H2") {
    // Saves the default for the next opening and leaves the present view alone. The constructor
    // reads this value back and compares it with "1".
    WriteSetting(app_.paths.HasetIni(), haset::kExtractionListForm.section, haset::kExtractionListForm.key,
                 std::to_string(tag));
    menus_->Action("H1")->setChecked(tag == kDayFormTag);
    menus_->Action("H2")->setChecked(tag == kListFormTag);
  }
}

void TTyusyutuItiranF::PageDate(int step) {
  // With three dates, position 2 gives 3 >= 3 and is the last. The same test holds for an empty
  // dates_, and the test for 0 keeps the unsigned position from going below zero.
  const bool atEdge = step < 0 ? datePosition_ == 0 : datePosition_ + 1 >= dates_.size();
  if (atEdge) return Announce(step < 0 ? "これ以下は移動できません" : "これ以上は移動できません");
  datePosition_ += step;
  GridSet();
  // The title was renewed by GridSet and leads the announcement, followed by the first row of the
  // new date.
  Announce(windowTitle().toStdString());
}

void TTyusyutuItiranF::ToggleMark() {
  const int row = CurrentRow();
  // On the blank row of an empty list there is nothing to mark.
  if (static_cast<std::size_t>(row) >= entries_.size()) return;
  ItiranType& e = entries_[static_cast<std::size_t>(row)];
  e.marked = !e.marked;
  model_->Changed();
  CheckCountCon();
  conventions_->SpeakLater(e.marked ? "ﾁｪｯｸ" : "ﾁｪｯｸ ﾅｼ");
}

void TTyusyutuItiranF::MarkAll(bool mark) {
  for (ItiranType& e : entries_) e.marked = mark;
  model_->Changed();
  CheckCountCon();
  conventions_->SpeakLater(mark ? "すべて選択" : "全行選択解除");
}

// Makes the menu follow the marks: export needs a marked entry and an export function, while copy,
// cut, delete and unmarking need only a marked entry. Selecting all is off once every entry is
// marked, and also for an empty list, where 0 < 0 is false.
void TTyusyutuItiranF::CheckCountCon() {
  const int marked = MarkedCount();
  for (const char* name : {"TextOut1", "TextOut2", "TextOut3"})
    menus_->Action(name)->setEnabled(marked > 0 && app_.openExport);
  menus_->Action("TextOutView1")->setEnabled(static_cast<bool>(app_.openExport));
  for (const char* name : {"searthen1", "searthen2", "searthen4", "searthen6"})
    menus_->Action(name)->setEnabled(marked > 0);
  menus_->Action("searthen5")->setEnabled(marked < static_cast<int>(entries_.size()));
}

// Replaces the session's clipboard, which outlives this window.
void TTyusyutuItiranF::SeratCopyCon() {
  std::vector<ItiranType>& buffer = app_.session.copyBuffer;
  buffer.clear();
  for (const ItiranType& e : entries_) {
    if (!e.marked) continue;
    // Entries are read again by id, so the clipboard holds their stored state. One that is no
    // longer found is left out, which is why the count spoken is the size of the buffer and not
    // the number of marks.
    if (std::optional<ItiranType> stored = EntryById(app_.store.M1db(), e.idNo)) buffer.push_back(*stored);
  }
  conventions_->SpeakLater(std::to_string(buffer.size()) + "件のコピー");
}

// ask is false when called from SeratCutCon, which has put its own question and makes its own
// announcement.
void TTyusyutuItiranF::SeratDelCon(bool ask) {
  // Counted now, because GridSet below replaces the entries and the count is spoken after that.
  const int marked = MarkedCount();
  if (ask && !app_.dialogs.YesNo("選択された " + std::to_string(marked) +
                                     "件のデータを 削除しますか\r\n※削除されたデータは　ゴミ箱に入ります",
                                 "削除確認"))
    return;
  std::vector<std::int64_t> ids;
  for (const ItiranType& e : entries_)
    if (e.marked) ids.push_back(e.idNo);
  MoveToTrash(app_.store.M1db(), ids);
  changed_ = true;
  // However the list closes, its opener learns that entries left the view.
  app_.ReturnText() = kChanged;
  conventions_->Confirm();
  // The deleted entries may have been the last of their date, so the dates are read again before
  // GridSet fits the position to them.
  dates_ = ExtractedDates(app_.store.M1db());
  GridSet();
  if (ask) Announce(std::to_string(marked) + "件の　削除");
}

void TTyusyutuItiranF::SeratCutCon() {
  const int marked = MarkedCount();
  if (!app_.dialogs.YesNo("選択された " + std::to_string(marked) + "件のデータを 切り取りますか", "切り取り確認"))
    return conventions_->SpeakLater(RowReading(0));
  // Copying has to come first: it needs the marks, which the refill after deleting replaces, and
  // it reads the entries before they are moved to the trash.
  SeratCopyCon();
  SeratDelCon(false);
  Announce(std::to_string(app_.session.copyBuffer.size()) + "件の データを切り取りました");
}

// Opens the entry window for the current row, with the record read afresh from the database and
// handed over in session.inputData. If the entry can no longer be found, nothing opens.
void TTyusyutuItiranF::HensyuCon(int tag) {
  const int row = CurrentRow();
  if (static_cast<std::size_t>(row) >= entries_.size()) return;
  std::optional<ItiranType> stored = EntryById(app_.store.M1db(), entries_[static_cast<std::size_t>(row)].idNo);
  if (!stored) return;
  app_.session.inputData = *stored;
  EntryWindowHooks hooks;
  hooks.openHelp = app_.openHelp;
  hooks.editMemo = [this](const std::string& memo, bool readOnly) {
    // Lives until the external editor returns, so it covers the whole time spent there.
    MainKeysOff off(app_);
    return EditInExternalEditor(app_, readOnly ? EditorMode::View : EditorMode::Edit, memo);
  };
  if (RunEntryWindow(app_, this, tag == kCorrectTag ? "訂正" : "閲覧", hooks)) GridSet();
  // GridSet has moved the cursor to the first row, so the old row is restored, or the last one if
  // the list became shorter. rowCount is at least 1, so the result is never negative.
  grid1_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), 0));
  Announce({});
}

void TTyusyutuItiranF::EditerCon(EditorMode mode) {
  const int row = CurrentRow();
  if (static_cast<std::size_t>(row) >= entries_.size()) return;
  // The id is taken before the editor opens, so the memo is written to the same entry wherever the
  // cursor is by then.
  const std::int32_t id = entries_[static_cast<std::size_t>(row)].idNo;
  std::optional<std::string> back;
  {
    // The inner block ends this object's life before the memo is written and the row announced.
    MainKeysOff off(app_);
    back = EditInExternalEditor(app_, mode, app_.store.ReadMemo(id));
  }
  // Viewing never writes, and neither does an edit that brought no text back.
  if (back && mode == EditorMode::Edit) app_.store.WriteMemo(id, *back);
  Announce({});
}

void TTyusyutuItiranF::ItemOpenCon() {
  const QModelIndex at = grid1_->currentIndex();
  const std::string target = model_->Text(at.row(), at.column());
  // An empty cell opens nothing, but the row is still read out so that the user hears where the
  // cursor is.
  if (!target.empty()) app_.shell.Open(target);
  Announce({});
}

// Changes the form for this window only; the saved default belongs to H1 and H2. datePosition_ is
// kept, so going back to the date form returns to the same date if it still exists.
void TTyusyutuItiranF::HyojiClick(int tag) {
  listForm_ = tag == kListFormTag;
  menus_->Action("hyoji1")->setChecked(!listForm_);
  menus_->Action("hyoji2")->setChecked(listForm_);
  GridSet();
  Announce(tag == kDayFormTag ? "抽出" : "抽出結果");
}

}  // namespace tesma

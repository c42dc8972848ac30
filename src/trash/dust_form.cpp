/*
 * Shows the trashed entries in a table where rows are marked, then put back or deleted for good.
 * The window reads the trash once, while it is built, into a model that keeps rows and marks side
 * by side. The marks decide which menu items are enabled and which ids go to the database. After a
 * partial change the model drops the handled rows itself instead of reading the table again; when
 * no row would be left, the window closes. The menu handler at the end opens the window and
 * refreshes the main view if something changed.
 */
#include "trash/dust_form.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>

#include "context/app_context.h"
#include "context/open_window.h"
#include "main/menu_owners.h"
#include "speech/grid_reading.h"
#include "speech/menu_bar.h"
#include "speech/modal.h"
#include "speech/window_conventions.h"
#include "trash/trash.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr char kCaption[] = "ゴミ箱";

// The names are looked up by SetMenuStates and the tags are switched on by MenuClick, so a renamed
// or renumbered item has to be changed there too. The three items that need a mark start disabled
// because a fresh list has none.
constexpr MenuBarItem kMenus[] = {
    MenuOf("File1", "ファイル(&F)"),
    ItemOf("Empty1", "ゴミ箱を空にする", TDustF::kEmptyTag, "File1"),
    ItemOf("Exit1", "ゴミ箱の終了(&X)", TDustF::kExitTag, "File1"),
    MenuOf("Edit1", "データ編集(&E)"),
    ItemOf("PutBack1", "元に戻す(&U)", TDustF::kPutBackTag, "Edit1", {.enabled = false}),
    ItemOf("Delete1", "データ削除(&D)", TDustF::kDeleteTag, "Edit1", {.enabled = false}),
    ItemOf("All1", "全データ選択(&S)", TDustF::kMarkAllTag, "Edit1"),
    ItemOf("AllClear1", "全データ選択解除(&K)", TDustF::kClearAllTag, "Edit1", {.enabled = false}),
};

}  // namespace

// The trashed entries with their marks; column 0 is the row number, "C" after it when marked.
class DustModel final : public QAbstractTableModel {
 public:
  // The choice lists are held by reference and must outlive the model; the columns are the model's
  // own copy.
  DustModel(DefinitionTable columns, const ChoiceLists& choices, QObject* parent)
      : QAbstractTableModel(parent), columns_(std::move(columns)), choices_(choices) {}

  // Rows and marks are replaced together, so both vectors have the same length and one row index
  // fits both. Old marks are lost, and the reset also clears the view's current cell, so a caller
  // has to set it again.
  void SetRows(std::vector<ItiranType> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    marks_.assign(rows_.size(), false);
    endResetModel();
  }
  const std::vector<ItiranType>& Rows() const { return rows_; }
  bool Marked(int row) const { return marks_[static_cast<std::size_t>(row)]; }
  // Only column 0 shows the mark, so only that cell is reported as changed.
  void SetMark(int row, bool on) {
    marks_[static_cast<std::size_t>(row)] = on;
    Q_EMIT dataChanged(index(row, 0), index(row, 0));
  }
  int MarkedCount() const { return static_cast<int>(std::count(marks_.begin(), marks_.end(), true)); }
  std::vector<std::int32_t> MarkedIds() const {
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (marks_[i]) ids.push_back(rows_[i].idNo);
    return ids;
  }
  // The unmarked rows stay, numbered again from 1.
  void DropMarked() {
    std::vector<ItiranType> kept;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (!marks_[i]) kept.push_back(rows_[i]);
    // Going through SetRows keeps the marks in step: of rows 1, 2 and 3 with 2 marked, the old row
    // 3 becomes row 2 and no mark remains.
    SetRows(std::move(kept));
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  // One more than the definitions, for the row number in column 0.
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size()) + 1;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::AccessibleTextRole) return SpokenCellText(index);
    const std::string field = FieldOf(index.column());
    if (role == Qt::TextAlignmentRole) {
      switch (DustAlignmentOf(field)) {
        case DustAlignment::Center:
          return static_cast<int>(Qt::AlignCenter);
        case DustAlignment::Right:
          return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        case DustAlignment::Left:
          return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
      }
    }
    if (role != Qt::DisplayRole) return {};
    // The third row reads "3", or "3C" while it is marked.
    if (index.column() == 0) return Q(std::to_string(index.row() + 1) + (Marked(index.row()) ? "C" : ""));
    return Q(DustCellText(field, rows_[static_cast<std::size_t>(index.row())], choices_));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == 0) return QStringLiteral("No");
    return Q(columns_[static_cast<std::size_t>(section - 1)].displayName);
  }

 private:
  // Column 0 has no definition, so table column n belongs to columns_[n - 1]; headerData shifts by
  // one in the same way.
  std::string FieldOf(int column) const {
    return column == 0 ? std::string("no") : columns_[static_cast<std::size_t>(column - 1)].fieldName;
  }
  DefinitionTable columns_;
  const ChoiceLists& choices_;
  std::vector<ItiranType> rows_;
  std::vector<bool> marks_;
};

TDustF::TDustF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("DustF"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  grid1_ = new QTableView(this);
  grid1_->setObjectName(QStringLiteral("Grid1"));
  const DefinitionTable columns = DustColumns(app_.store.Definitions());
  columnKeys_ = DustColumnKeys(app_.store.Definitions());
  // The grid is the model's parent and deletes it.
  model_ = new DustModel(columns, app_.store.Choices(), grid1_);
  grid1_->setModel(model_);
  PrepareGrid(grid1_);
  // Without an input method on the grid, Space and A arrive as plain key presses for KeyDown
  // instead of starting a text composition.
  grid1_->setAttribute(Qt::WA_InputMethodEnabled, false);
  layout->addWidget(grid1_);

  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle(kCaption);
  GridOptions options;
  options.skipEmptyCells = true;
  options.homeWithoutHeaderOnFirstRow = true;
  options.repeatOnShiftHomeEnd = true;
  c.AddGrid(grid1_, kCaption, std::move(options));
  c.SetKeyHandler([this](QWidget*, QKeyEvent* key) { return KeyDown(key); });
  c.KeepGeometry(kGeometryKey);

  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { MenuClick(item.tag); });
  layout->setMenuBar(menus_->Bar());

  model_->SetRows(ReadTrash(app_.store.M1db()));
  c.KeepColumnWidths(grid1_, kGeometryKey, columnKeys_);
  // With an empty trash there is no current cell, which ToggleCon checks for.
  if (model_->rowCount({}) > 0) grid1_->setCurrentIndex(model_->index(0, 0));
  // Needs the menu bar and the filled model, so it comes after both.
  SetMenuStates();
  c.FocusOnOpen(grid1_);
  resize(760, 420);
}

TDustF::~TDustF() = default;

QAction* TDustF::Action(const std::string& name) const { return menus_->Action(name); }

int TDustF::MarkedCount() const { return model_->MarkedCount(); }

void TDustF::MenuClick(int tag) {
  switch (tag) {
    case kEmptyTag:
      return EmptyCon();
    case kPutBackTag:
    case kDeleteTag:
      return MarkedCon(tag);
    case kMarkAllTag:
      return MarkAllCon(true);
    case kClearAllTag:
      return MarkAllCon(false);
    case kExitTag:
      close();
      return;
    default:
      return;
  }
}

bool TDustF::KeyDown(QKeyEvent* key) {
  // The keypad flag is masked out so that it does not count as a modifier in the comparisons
  // below.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() == Qt::Key_Space && modifiers == Qt::NoModifier) {
    ToggleCon();
    return true;
  }
  if (key->key() == Qt::Key_A && (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)) {
    // The shortcut obeys the same state as the menu item; when everything is marked already, the
    // key is still consumed but does nothing.
    if (Action("All1")->isEnabled()) MarkAllCon(true);
    return true;
  }
  return false;
}

void TDustF::ToggleCon() {
  const QModelIndex current = grid1_->currentIndex();
  if (!current.isValid()) return;
  const bool on = !model_->Marked(current.row());
  model_->SetMark(current.row(), on);
  SetMenuStates();
  conventions_->SpeakLater(on ? "ﾁｪｯｸ" : "ﾁｪｯｸ ﾅｼ");
}

void TDustF::MarkAllCon(bool mark) {
  for (int row = 0; row < model_->rowCount({}); ++row) model_->SetMark(row, mark);
  SetMenuStates();
  conventions_->SpeakLater(mark ? "すべて選択" : "全選択解除");
}

// Must run after every change of marks or rows. With 3 rows and 1 marked all four items are
// enabled, with 3 marked "All1" goes off, and with no rows at all every one of them is off, since
// 0 < 0 is false.
void TDustF::SetMenuStates() {
  const int marked = model_->MarkedCount();
  for (const char* name : {"PutBack1", "Delete1", "AllClear1"}) Action(name)->setEnabled(marked > 0);
  Action("All1")->setEnabled(marked < model_->rowCount({}));
}

std::string TDustF::RowReading(int row) const { return conventions_->GridOf(grid1_)->RowReading(row, 0); }

void TDustF::MarkedCon(int tag) {
  const int marked = model_->MarkedCount();
  // The menu items are disabled without a mark; this also covers a call that arrives without one.
  if (marked == 0) return;
  const std::string count = std::to_string(marked);
  const std::string question =
      tag == kPutBackTag ? "選択された" + count + "件のデータを元に戻しますか"
                         : "選択された" + count + "件のデータを削除しても良いですか\n削除したデータは元に戻りません";
  if (!app_.dialogs.YesNo(question)) return;
  const std::vector<std::int32_t> ids = model_->MarkedIds();
  // Every tag other than kPutBackTag deletes, here and in the question above, so no further tag
  // may be routed to this method without a branch of its own.
  if (tag == kPutBackTag) {
    PutBack(app_.store.M1db(), ids);
  } else {
    DeleteForGood(app_.store.M1db(), ids);
  }
  // The count was taken before the database call and the model still holds the old rows, so
  // equality means that nothing would remain to show.
  if (marked == model_->rowCount({})) return conventions_->CloseConfirmed(kChanged);
  // The opener reads its view again however the window is closed now.
  app_.ReturnText() = kChanged;
  conventions_->Confirm();
  model_->DropMarked();
  // At least one unmarked row is left here, so row 0 exists both for the cursor and for the
  // reading below.
  grid1_->setCurrentIndex(model_->index(0, 0));
  SetMenuStates();
  conventions_->SpeakLater(RowReading(0));
}

void TDustF::EmptyCon() {
  if (!app_.dialogs.YesNo("ゴミ箱の全てのデータを削除しても良いですか\n削除したデータは元に戻りません")) return;
  // Marks play no part: the ids of all loaded rows are collected, and an empty list runs no
  // statement.
  std::vector<std::int32_t> ids;
  for (const ItiranType& entry : model_->Rows()) ids.push_back(entry.idNo);
  DeleteForGood(app_.store.M1db(), ids);
  conventions_->CloseConfirmed(kChanged);
}

namespace {

// The view is read again only after a change, while the trash count and the title are refreshed
// however the window was closed.
void DustClick(MenuHost& host, const MenuItemSpec&) {
  if (OpenWindow<TDustF>(host.App(), {}, &host.Window()).Changed()) host.RereadView();
  host.CountTrash();
  host.ReadTitleAndRow();
}

const MenuOwnerRegistration kDustMenu{{.owner = "trash", .handler = DustClick}};

}  // namespace
}  // namespace tesma

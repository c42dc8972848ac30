/*
 * Lets the user maintain the list of external editors and pick the active one. EditSetModel holds
 * the rows and the ticked row in memory; menu commands and keys go through the window, which
 * changes the model and then calls Changed. The enabled state of the register item doubles as the
 * sign of unsaved changes: Changed turns it on, and the discard question and F5 both look at it.
 * TourokuCon renumbers the rows, writes the file, makes the ticked editor the session's active one
 * and closes.
 */
#include "entry/edit_set_form.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>
#include <system_error>

#include "common/sjis.h"
#include "context/open_window.h"
#include "entry/external_editor.h"
#include "entry/input_form.h"
#include "speech/grid_reading.h"
#include "speech/menu_bar.h"
#include "speech/modal.h"
#include "speech/speech.h"
#include "speech/window_conventions.h"

namespace tesma {

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

const char* const kHeaders[TEditSetF::kColumnCount] = {"No", "設定", "エディタ名", "ファイル名", "パス", "ｵﾌﾟｼｮﾝ"};

// Said in front of a row that was changed.
constexpr char kChangedPrefix[] = "変更";

constexpr char kFileFilter[] = "すべてのファイル (*);;EXE files (*.exe *.EXE)";

constexpr MenuBarItem kMenus[] = {
    MenuOf("File1", "ファイル(&F)"),
    ItemOf("N1", "エディタ追加            F2", TEditSetF::kAddTag, "File1"),
    ItemOf("N2", "エディタ訂正(ファイル選択)       F3", TEditSetF::kCorrectTag, "File1"),
    ItemOf("N3", "エディタ削除          Ctrl+Del", TEditSetF::kDeleteTag, "File1"),
    ItemOf("N5", "マイエディットの自動設定", TEditSetF::kMyEditTag, "File1"),
    ItemOf("tourokug", "エディタ登録             F5", TEditSetF::kRegisterTag, "File1", {.enabled = false}),
    ItemOf("Exit1", "終了(&X)", TEditSetF::kExitTag, "File1"),
};

// Where the file chooser opens: the folder of the editor being corrected when it is there, else where
// desktop programs live.
std::string StartFolder(const std::string& folder) {
  std::error_code ec;
  if (!folder.empty() && fs::is_directory(folder, ec)) return folder;
  if (fs::is_directory("/usr/bin", ec)) return "/usr/bin";
  return QDir::homePath().toStdString();
}

bool HasControlChar(const std::string& text) {
  for (char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters: 0xE3 would be -29.
    if (static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

}  // namespace

// The editors with the number cell, the tick of the row to become active, and the four texts.
class EditSetModel final : public QAbstractTableModel {
 public:
  EditSetModel(std::function<void(int row)> onCheck, QObject* parent)
      : QAbstractTableModel(parent), onCheck_(std::move(onCheck)) {}

  const std::vector<ExternalEditor>& Rows() const { return rows_; }
  int Ticked() const { return ticked_; }

  // ticked is a row index, not an editor's number; -1 means that no row is ticked.
  void SetRows(std::vector<ExternalEditor> rows, int ticked) {
    beginResetModel();
    rows_ = std::move(rows);
    ticked_ = ticked;
    endResetModel();
  }
  int Append(ExternalEditor editor) {
    int row = static_cast<int>(rows_.size());
    beginInsertRows({}, row, row);
    rows_.push_back(std::move(editor));
    endInsertRows();
    return row;
  }
  // The tick is an index, so it has to move with its editor: with row 3 ticked, removing row 1
  // makes it 2. Removing the ticked row itself leaves -1, and DeleteCon chooses the next one.
  void Remove(int row) {
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    if (ticked_ == row) {
      ticked_ = -1;
    } else if (ticked_ > row) {
      --ticked_;
    }
    endRemoveRows();
  }
  // Both the old and the new tick change their look, so the whole column is reported. An empty
  // list has no last row to name and reports nothing.
  void SetTicked(int row) {
    ticked_ = row;
    if (!rows_.empty()) Q_EMIT dataChanged(index(0, TEditSetF::kSet), index(rowCount({}) - 1, TEditSetF::kSet));
  }
  void SetCell(int row, int column, const std::string& text) {
    ExternalEditor& e = rows_[static_cast<std::size_t>(row)];
    switch (column) {
      case TEditSetF::kEditName:
        e.name = text;
        break;
      case TEditSetF::kFileName:
        e.fileName = text;
        break;
      case TEditSetF::kPath:
        e.path = text;
        break;
      case TEditSetF::kOption:
        e.option = text;
        break;
      default:
        return;
    }
    Q_EMIT dataChanged(index(row, column), index(row, column));
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : TEditSetF::kColumnCount; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::AccessibleTextRole) return SpokenCellText(index);
    const ExternalEditor& e = rows_[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
      if (column == TEditSetF::kNo) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      if (column == TEditSetF::kSet || column == TEditSetF::kOption) return QVariant::fromValue(Qt::AlignCenter);
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The tick column gives no text, only a check state worked out by comparing the row with
    // ticked_, so two rows can never look ticked at once.
    if (column == TEditSetF::kSet) {
      if (role == Qt::CheckStateRole) return index.row() == ticked_ ? Qt::Checked : Qt::Unchecked;
      return {};
    }
    if (role != Qt::DisplayRole) return {};
    switch (column) {
      case TEditSetF::kNo:
        return QString::number(e.number);
      case TEditSetF::kEditName:
        return Q(e.name);
      case TEditSetF::kFileName:
        return Q(e.fileName);
      case TEditSetF::kPath:
        return Q(e.path);
      case TEditSetF::kOption:
        return Q(e.option);
      default:
        return {};
    }
  }

  // A tick the user sets or clears goes to the window, which keeps exactly one row ticked.
  bool setData(const QModelIndex& index, const QVariant&, int role) override {
    // The new value is ignored: only the row is passed on, and the window decides where the tick
    // goes. Returning true tells the view that the click was taken, even when the tick stays where
    // it was.
    if (!index.isValid() || index.column() != TEditSetF::kSet || role != Qt::CheckStateRole) return false;
    onCheck_(index.row());
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == TEditSetF::kSet) flags |= Qt::ItemIsUserCheckable;
    return flags;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= TEditSetF::kColumnCount) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(kHeaders[section]);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    return {};
  }

 private:
  std::function<void(int)> onCheck_;
  std::vector<ExternalEditor> rows_;
  int ticked_ = -1;
};

TEditSetF::TEditSetF(AppContext& app, std::function<void(QWidget*)> openHelp, QWidget* parent)
    : QDialog(parent), app_(app), searchRoot_(QDir::homePath().toStdString()) {
  setObjectName(QStringLiteral("EditSetF"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  grid1_ = new QTableView(this);
  grid1_->setObjectName(QStringLiteral("Grid1"));
  // conventions_ is not set yet at this point; the callback reads it only when a box is clicked,
  // after the constructor has created it.
  model_ = new EditSetModel([this](int row) { conventions_->Guarded([&] { CheckClicked(row); }); }, grid1_);
  grid1_->setModel(model_);
  PrepareGrid(grid1_);
  // The cells are changed through the menu, never typed into: no input method while in the grid.
  grid1_->setAttribute(Qt::WA_InputMethodEnabled, false);
  layout->addWidget(grid1_);

  WindowContext context = app_.Window();
  context.openHelp = std::move(openHelp);
  conventions_ = new WindowConventions(this, context);
  WindowConventions& c = *conventions_;
  GridOptions options;
  options.skipEmptyCells = true;
  // The number is read bare, the tick with its state, and other cells as header then text. The
  // tick column has no display text, so its state has to be taken from the model.
  options.cellReading = [this](int row, int column) {
    GridReading* reading = conventions_->GridOf(grid1_);
    if (column == kNo) return reading->CellText(row, kNo);
    if (column == kSet) return std::string(kHeaders[kSet]) + " " + CheckStateText(model_->Ticked() == row);
    return reading->HeaderText(column) + " " + reading->CellText(row, column);
  };
  c.AddGrid(grid1_, kCaption, std::move(options));
  c.SetTitle(kCaption);
  // Escape goes through KeyDown to the exit item instead, and so takes the same way out as the
  // menu.
  c.SetEscapeCloses(false);
  c.SetKeyHandler([this](QWidget*, QKeyEvent* key) { return KeyDown(key); });
  // The test runs when the window closes, by which time menus_, created further down, exists.
  c.SetDiscardQuestion("編集中のエディタ設定", [this] { return Action("tourokug")->isEnabled(); });
  c.KeepGeometry(kGeometryKey);
  c.KeepColumnWidths(grid1_, kGeometryKey, kColumnKeys);

  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { FileClick(item.tag); });
  layout->setMenuBar(menus_->Bar());

  std::vector<ExternalEditor> rows = ReadEditorList(EditerSetFile(app_.paths));
  int ticked = -1;
  // The first row that carries the active editor's number gets the tick; with no match, no row is
  // ticked.
  for (std::size_t i = 0; i < rows.size() && ticked < 0; ++i) {
    if (rows[i].number == app_.session.activeEditor.number) ticked = static_cast<int>(i);
  }
  model_->SetRows(std::move(rows), ticked);
  // The current cell is set before the signal is connected, so opening the window leaves the
  // caption of N2 as the menu table has it.
  if (model_->rowCount({}) > 0) grid1_->setCurrentIndex(model_->index(0, kNo));
  connect(grid1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { conventions_->Guarded([this] { N2Caption(); }); });
  c.FocusOnOpen(grid1_);
  resize(760, 360);
}

TEditSetF::~TEditSetF() = default;

const std::vector<ExternalEditor>& TEditSetF::Rows() const { return model_->Rows(); }

int TEditSetF::TickedRow() const { return model_->Ticked(); }

QMenuBar* TEditSetF::MenuBar() const { return menus_->Bar(); }

QAction* TEditSetF::Action(const std::string& name) const { return menus_->Action(name); }

void TEditSetF::FileClick(int tag) {
  switch (tag) {
    case kAddTag:
      return AddCon();
    case kCorrectTag:
      return CorrectCon();
    case kDeleteTag:
      return DeleteCon();
    case kRegisterTag:
      return TourokuCon();
    case kMyEditTag:
      return MyEditCon();
    case kExitTag:
      close();
      return;
    default:
      return;
  }
}

// F2, F3, F5, Escape and Ctrl+Delete are mapped to menu items; the keypad flag is dropped so that
// Delete on the number pad counts too. A mapped key is used up even when its item is disabled.
// Speech is stopped first, whatever the key.
bool TEditSetF::KeyDown(QKeyEvent* key) {
  app_.speech.VoiceStop();
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const char* item = nullptr;
  if (modifiers == Qt::NoModifier) {
    switch (key->key()) {
      case Qt::Key_F2:
        item = "N1";
        break;
      case Qt::Key_F3:
        item = "N2";
        break;
      case Qt::Key_F5:
        item = "tourokug";
        break;
      case Qt::Key_Escape:
        item = "Exit1";
        break;
      default:
        break;
    }
  } else if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_Delete) {
    item = "N3";
  }
  if (!item) return false;
  // A key does what its menu item does, and nothing while the item cannot be chosen.
  if (QAction* action = Action(item); action->isEnabled()) action->trigger();
  return true;
}

// In the number and tick columns CorrectCon opens the file chooser, so the caption says so;
// elsewhere it names the column.
void TEditSetF::N2Caption() {
  const int column = grid1_->currentIndex().isValid() ? grid1_->currentIndex().column() : kNo;
  std::string caption = column == kNo || column == kSet ? std::string("訂正(ファイル選択)       F3")
                                                        : std::string(kHeaders[column]) + "の　訂正       F3";
  Action("N2")->setText(Q(caption));
}

std::string TEditSetF::RowText(int row, int column) const {
  return conventions_->GridOf(grid1_)->RowReading(row, column);
}

void TEditSetF::AnnounceRow(const std::string& prefix, int row) {
  std::string reading = RowText(row, kNo);
  conventions_->SpeakLater(prefix.empty() ? reading : prefix + " " + reading);
}

// Every command that alters the list comes through here. Deleting is off once the list is empty
// and comes back with the next added row.
void TEditSetF::Changed() {
  Action("N3")->setEnabled(model_->rowCount({}) > 0);
  Action("tourokug")->setEnabled(true);
}

void TEditSetF::CheckClicked(int row) {
  if (row < 0 || row >= model_->rowCount({})) return;
  // Exactly one row stays ticked: ticking a row moves the tick there, and clearing a tick puts it
  // back at once, so the row to become active is never lost.
  model_->SetTicked(row);
  Changed();
  conventions_->SpeakLater(std::string(kHeaders[kSet]) + (model_->Ticked() == row ? " ﾁｪｯｸ" : " ﾁｪｯｸ ﾅｼ"));
}

// Cancelled and refused choices both come back empty; a refusal has already been reported, so
// callers need only test for empty.
std::string TEditSetF::ChooseProgram(const std::string& startFolder) {
  std::string chosen = app_.dialogs.ChooseFile("開く", StartFolder(startFolder), kFileFilter);
  if (chosen.empty()) return {};
  // The settings file is CP932 text of one line per value.
  if (!CanCp932Hold(chosen) || HasControlChar(chosen)) {
    app_.dialogs.Message(chosen + " には使用できない文字が含まれています");
    return {};
  }
  if (std::string problem = EditorValueProblem(chosen); !problem.empty()) {
    app_.dialogs.Message(problem);
    return {};
  }
  return chosen;
}

// The new row is ticked at once and so becomes the active editor on registering unless the tick is
// moved. Its name starts as the file name, and its number is provisional, 4 after three rows, as
// TourokuCon numbers the rows anew.
void TEditSetF::AddCon() {
  std::string chosen = ChooseProgram({});
  if (chosen.empty()) return;
  const fs::path file(chosen);
  ExternalEditor editor;
  editor.number = model_->rowCount({}) + 1;
  editor.name = file.filename().string();
  editor.fileName = editor.name;
  editor.path = file.parent_path().string();
  editor.option = ",";
  const int row = model_->Append(std::move(editor));
  model_->SetTicked(row);
  grid1_->setCurrentIndex(model_->index(row, kNo));
  // From here on automatic setup stays off while the window is open; nothing in this class turns
  // it back on.
  Action("N5")->setEnabled(false);
  Changed();
  AnnounceRow("追加", row);
}

void TEditSetF::CorrectCon() {
  const QModelIndex current = grid1_->currentIndex();
  if (!current.isValid() || model_->rowCount({}) == 0) {
    conventions_->SpeakLater(kNoEntries);
    return;
  }
  const int row = current.row();
  const int column = current.column();
  // A reference into the model's own rows: SetCell changes texts in place, so it stays valid, but
  // adding or removing a row in this method would leave it dangling.
  const ExternalEditor& editor = model_->Rows()[static_cast<std::size_t>(row)];
  std::string prefix;
  if (column == kNo || column == kSet) {
    std::string chosen = ChooseProgram(editor.path);
    if (!chosen.empty()) {
      const fs::path file(chosen);
      const std::string fileName = file.filename().string();
      if (app_.dialogs.YesNo(fileName + "に変更しますか")) {
        const bool unnamed = editor.name.empty();
        model_->SetCell(row, kFileName, fileName);
        model_->SetCell(row, kPath, file.parent_path().string());
        if (unnamed) model_->SetCell(row, kEditName, fileName);
        prefix = kChangedPrefix;
      }
    }
  } else if (column == kEditName || column == kPath || column == kOption) {
    // An empty answer changes nothing, so a cell's text can be replaced here but not emptied. The
    // column's header serves as the dialog's mode.
    const std::string result =
        OpenWindow<TInputF>(
            app_, {.mode = kHeaders[column], .given = model_->index(row, column).data().toString().toStdString()}, this)
            .text;
    if (std::string problem = EditorValueProblem(result); !problem.empty()) {
      // Refused as it is typed, so the rest of the list can still be registered.
      app_.dialogs.Message(problem);
    } else if (!result.empty()) {
      model_->SetCell(row, column, result);
      prefix = kChangedPrefix;
    }
  }
  if (!prefix.empty()) {
    Action("N5")->setEnabled(false);
    Changed();
  }
  AnnounceRow(prefix, row);
}

void TEditSetF::DeleteCon() {
  const QModelIndex current = grid1_->currentIndex();
  if (!current.isValid() || model_->rowCount({}) == 0) return;
  if (!app_.dialogs.YesNo("選択したエディタ設定を削除しますか")) return;
  const int row = current.row();
  // Taken before Remove, which resets the tick to -1 when its row goes. Deleting ticked row 2 then
  // ticks row 1; deleting ticked row 0 ticks the new row 0.
  const bool wasTicked = model_->Ticked() == row;
  model_->Remove(row);
  // The tick of a deleted row goes to the row above it (to the new first row when it was the first).
  if (wasTicked && model_->rowCount({}) > 0) model_->SetTicked(row > 0 ? row - 1 : 0);
  Changed();
  conventions_->SpeakLater("１件の設定を削除しました");
}

// Works like AddCon with a searched file instead of a chosen one: the search starts at
// searchRoot_, the home folder, and a path that CP932 cannot hold or that has control characters
// is turned down before a row is added.
void TEditSetF::MyEditCon() {
  if (!app_.dialogs.YesNo("マイエディットを自動設定しますか")) return;
  std::optional<fs::path> found = FindMyEdit(searchRoot_);
  if (!found) {
    app_.dialogs.Message("MyEdit.exeが見つかりませんでした");
    return;
  }
  const std::string path = found->string();
  if (!CanCp932Hold(path) || HasControlChar(path)) {
    app_.dialogs.Message(path + " には使用できない文字が含まれています");
    return;
  }
  ExternalEditor editor;
  editor.number = model_->rowCount({}) + 1;
  editor.name = kMyEditName;
  editor.fileName = found->filename().string();
  editor.path = found->parent_path().string();
  editor.option = kMyEditOption;
  const int row = model_->Append(std::move(editor));
  model_->SetTicked(row);
  grid1_->setCurrentIndex(model_->index(row, kNo));
  Action("N5")->setEnabled(false);
  Changed();
  conventions_->SpeakLater("マイエディットを設定しました");
}

void TEditSetF::TourokuCon() {
  if (!app_.dialogs.YesNo("エディタ設定を更新しますか")) return;
  // Works on a copy. Numbers follow the position, so gaps vanish: 1 and 3, left after a deletion,
  // become 1 and 2.
  std::vector<ExternalEditor> rows = model_->Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].number = static_cast<int>(i) + 1;
  int ticked = model_->Ticked();
  // A list read from a file that named no listed editor as active gets its first one.
  if (ticked < 0 && !rows.empty()) ticked = 0;
  // ticked is an index while the active number counts from 1, so row 0 is passed as 1; an empty
  // list passes 0 and resets the active editor. The session takes its editor from the returned
  // rows, not from those handed in.
  rows = WriteEditorList(EditerSetFile(app_.paths), std::move(rows), ticked + 1);
  app_.session.activeEditor = ticked >= 0 ? rows[static_cast<std::size_t>(ticked)] : ExternalEditor{};
  // Turning the item off also clears the unsaved state, so it comes before closing.
  Action("tourokug")->setEnabled(false);
  conventions_->CloseConfirmed({});
}

}  // namespace tesma

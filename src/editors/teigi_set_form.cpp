/*
 * Edits the field definitions of the current data set in a grid whose rows are a copy of the
 * store's table. Renames, moves and box changes touch only the model and raise changed_, which
 * decides whether registering is possible and whether closing asks first. RegisterCon then writes
 * the rows into the definition file in their grid order and closes the window. Loading a
 * predefined set works the other way round: the file is replaced first, the store reloads it and
 * the grid is filled again. While restoring_ is set, the itemChanged handler ignores what the
 * window itself does to the model.
 */
#include "editors/teigi_set_form.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "common/dialogs.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "editors/editor_grid.h"
#include "entry/input_form.h"
#include "entry/select_form.h"
#include "main/menu_owners.h"
#include "speech/menu_bar.h"
#include "speech/spoken_item_model.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"
#include "store/data_module.h"
#include "store/definitions.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr MenuBarItem kMenus[] = {
    MenuOf("file", "ファイル(&F)"),
    ItemOf("teiseig", "訂正            F3", TTeigiSetF::kRenameTag, "file", {.enabled = false}),
    ItemOf("tourokug", "登録            F5", TTeigiSetF::kRegisterTag, "file", {.enabled = false}),
    ItemOf("Exit1", "終了(&X)", TTeigiSetF::kExitTag, "file"),
    MenuOf("Sort0", "項目並び替え(&S)"),
    ItemOf("Sort1", "項目移動(&S)", TTeigiSetF::kMoveTag, "Sort0"),
    MenuOf("kiteiteigig", "定義規定"),
};

constexpr const char* kHeaders[TTeigiSetF::kColumnCount] = {"No",  "ﾌｨｰﾙﾄﾞ", "規定名", "項目名", "表示",
                                                            "IME", "入力",   "抽出",   "ｱﾗｰﾑ"};

// The fields every data set shows whatever its definitions say: they do not count for the rules of
// 表示 and 入力.
bool AlwaysThere(const std::string& field) { return field == "timeline" || field == "idno" || field == "memo"; }

const char* RuleMessage(int column) {
  switch (column) {
    case TTeigiSetF::kShownColumn:
      return "フィールド idno timeline memo以外の項目の全てを\n表示 チェック ナシ に設定することはできません\n"
             "フィールド idno timeline memo以外の項目を最低1つは\n 表示 チェック に設定してください";
    case TTeigiSetF::kInputColumn:
      return "フィールド idno timeline memo 以外の項目の全てを \n表示 チェック ナシ に設定することはできません\n"
             "フィールド idno timeline memo 以外の項目を\n最低1つは 表示 チェック に設定してください";
    case TTeigiSetF::kExtractionColumn:
      return "抽出はどれか１つ抽出　チェック に設定してください";
    case TTeigiSetF::kAlarmColumn:
      return "アラームはどれか１つアラーム　チェック に設定してください";
    default:
      return nullptr;
  }
}

QStandardItem* TextItem(const std::string& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* item = new QStandardItem(Q(text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setTextAlignment(alignment);
  return item;
}

QStandardItem* CheckItem(bool on) {
  auto* item = new QStandardItem();
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  item->setTextAlignment(Qt::AlignCenter);
  return item;
}

}  // namespace

// The menu bar must exist before Fill, which ends in UpdateMenus, and the model must be set on the
// grid before its selection model is connected.
TTeigiSetF::TTeigiSetF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("定義設定");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  grid1_ = new QTableView(this);
  grid1_->setObjectName(QStringLiteral("Grid1"));
  PrepareGrid(grid1_);
  model_ = new SpokenItemModel(0, kColumnCount, grid1_);
  for (int column = 0; column < kColumnCount; ++column) {
    model_->setHeaderData(column, Qt::Horizontal, QString::fromUtf8(kHeaders[column]));
  }
  grid1_->setModel(model_);
  grid1_->setItemDelegate(new CheckCellDelegate(grid1_));
  layout->addWidget(grid1_);
  WindowBuilder(c, WindowBuilder::Layout::None)
      .Grid(grid1_, {.caption = "定義設定", .name = "Grid1", .label = false},
            {.skipEmptyCells = false,
             .homeWithoutHeaderOnFirstRow = true,
             .repeatOnShiftHomeEnd = false,
             .focusLeadIn = {},
             .cellReading = {},
             .isEmpty = {}});

  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { MenuClick(item.tag); });
  layout->setMenuBar(menus_->Bar());
  BuildPredefinedMenu();
  Fill();

  // Renaming a cell and renumbering the rows change items too; the column test leaves those out,
  // so only the boxes from column 4 on are judged.
  connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (!restoring_ && item->column() >= kFirstCheckColumn) {
      conventions_->Guarded([&] { CheckChanged(item->row(), item->column()); });
    }
  });
  connect(grid1_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateMenus(); });

  c.SetKeyHandler([this](QWidget*, QKeyEvent* key) { return KeyPress(key); });
  c.SetDiscardQuestion("編集中の定義設定", [this] { return changed_; });
  c.KeepGeometry(kGeometryKey);
  c.KeepColumnWidths(grid1_, kGeometryKey, kColumnKeys);
  c.SetOnOpened([this] { FitColumnsWhenNoneStored(*conventions_, grid1_, kGeometryKey, kColumnKeys); });
  c.FocusOnOpen(grid1_);
  resize(640, 480);
}

TTeigiSetF::~TTeigiSetF() = default;

// The old position is read before the rows are cleared, since clearing loses the current index. It
// is then limited to the new size: from row 7 with only 5 rows left, the cursor goes to row 4.
// With no current cell, -1 becomes 0.
void TTeigiSetF::Fill() {
  const int row = std::max(CurrentRow(), 0);
  const int column = std::max(CurrentColumn(), 0);
  restoring_ = true;
  model_->setRowCount(0);
  const DefinitionTable& table = app_.store.Definitions();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TeigiType& d = table[i];
    model_->appendRow({TextItem(std::to_string(i + 1), Qt::AlignRight | Qt::AlignVCenter), TextItem(d.fieldName),
                       TextItem(d.builtInName), TextItem(d.userName), CheckItem(d.shown), CheckItem(d.imeOn),
                       CheckItem(d.input), CheckItem(d.extraction), CheckItem(d.alarm)});
  }
  restoring_ = false;
  if (model_->rowCount() > 0) {
    grid1_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), column));
  }
  UpdateMenus();
}

// predefined_ and predefinedFiles_ grow together, so a tag minus one is the index into both. The
// names are sorted first because the directory iterator gives them in no fixed order. Without the
// folder the whole menu is hidden.
void TTeigiSetF::BuildPredefinedMenu() {
  const std::filesystem::path folder = app_.paths.PredefinedFolder();
  std::error_code error;
  QAction* menu = menus_->Action("kiteiteigig");
  if (!std::filesystem::is_directory(folder, error)) {
    menu->setVisible(false);
    return;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // A name with ".dat" anywhere in it is taken, and the caption ends at the first dot: "a.b.dat"
    // shows as "a".
    if (name.find(".dat") != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const int tag = static_cast<int>(predefined_.size()) + 1;
    predefined_.push_back(name.substr(0, name.find('.')));
    predefinedFiles_.push_back(name);
    QAction* item = menus_->Menu("kiteiteigig")->addAction(Q(predefined_.back()));
    item->setObjectName(Q("kitei" + std::to_string(tag)));
    item->setProperty("Tag", tag);
    connect(item, &QAction::triggered, this, [this, tag] { conventions_->Guarded([&] { LoadPredefinedCon(tag); }); });
  }
}

int TTeigiSetF::CurrentRow() const { return grid1_->currentIndex().isValid() ? grid1_->currentIndex().row() : -1; }
int TTeigiSetF::CurrentColumn() const {
  return grid1_->currentIndex().isValid() ? grid1_->currentIndex().column() : -1;
}

std::string TTeigiSetF::Cell(int row, int column) const {
  return model_->index(row, column).data().toString().toStdString();
}

bool TTeigiSetF::Checked(int row, int column) const {
  return model_->index(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// An empty name in column 3 is replaced by the built-in name of column 2.
std::string TTeigiSetF::DisplayName(int row) const {
  const std::string name = Cell(row, kNameColumn);
  return name.empty() ? Cell(row, 2) : name;
}

void TTeigiSetF::ReadCurrentRow() {
  if (GridReading* reading = conventions_->GridOf(grid1_)) conventions_->Announce(reading->CurrentRowReading());
}

void TTeigiSetF::SetChanged(bool changed) {
  changed_ = changed;
  UpdateMenus();
}

void TTeigiSetF::UpdateMenus() {
  menus_->Action("teiseig")->setEnabled(CurrentColumn() == kNameColumn);
  menus_->Action("tourokug")->setEnabled(changed_);
}

void TTeigiSetF::MenuClick(int tag) {
  switch (tag) {
    case kRenameTag:
      return RenameCon();
    case kRegisterTag:
      return RegisterCon();
    case kMoveTag:
      return MoveCon();
    case kExitTag:
      close();
      return;
    default:
      return;
  }
}

// F3 and F5 count as handled even when there is nothing to do, so they go no further. Combinations
// with Ctrl or Alt are left alone; Shift is not tested and makes no difference.
bool TTeigiSetF::KeyPress(QKeyEvent* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  if (key->key() == Qt::Key_F3) {
    if (menus_->Action("teiseig")->isEnabled()) RenameCon();
    return true;
  }
  if (key->key() == Qt::Key_F5) {
    if (changed_) RegisterCon();
    return true;
  }
  return false;
}

// Runs after the box has already changed, so the count includes the new state. With two ordinary
// fields shown, clearing one leaves 1 and stands; clearing the last gives 0, and the box is ticked
// again without marking a change. Shown and input leave out the three fixed fields, extraction and
// alarm count every row, and IME has no rule.
void TTeigiSetF::CheckChanged(int row, int column) {
  if (column != kImeColumn) {
    int count = 0;
    for (int r = 0; r < model_->rowCount(); ++r) {
      const bool counts = column == kExtractionColumn || column == kAlarmColumn || !AlwaysThere(Cell(r, 1));
      if (counts && Checked(r, column)) ++count;
    }
    if (count == 0) {
      app_.dialogs.Message(RuleMessage(column), "確認");
      // Ticking the box raises itemChanged again; without the flag the restored tick would be
      // taken for the user's change, spoken and recorded in changed_.
      restoring_ = true;
      model_->item(row, column)->setCheckState(Qt::Checked);
      restoring_ = false;
      return;
    }
  }
  conventions_->Announce(std::string(kHeaders[column]) + (Checked(row, column) ? " ﾁｪｯｸ" : " ﾁｪｯｸ ﾅｼ"));
  SetChanged(true);
}

void TTeigiSetF::RenameCon() {
  const int row = CurrentRow();
  if (row < 0 || CurrentColumn() != kNameColumn) return;
  // idNo carries the dialog's reply: it is cleared first so that an older value cannot pass for
  // consent, and only 1 is taken as accepted. An accepted empty text is stored too.
  app_.session.inputData.idNo = 0;
  WindowAnswer answer = OpenWindow<TInputF>(app_, {.mode = "項目名", .given = Cell(row, kNameColumn)}, this);
  if (app_.session.inputData.idNo == 1) {
    app_.session.inputData.idNo = 0;
    model_->item(row, kNameColumn)->setText(Q(answer.text));
    SetChanged(true);
  }
  ReadCurrentRow();
}

// The last row is fixed: it cannot be moved itself, and it is neither offered nor accepted as a
// target.
void TTeigiSetF::MoveCon() {
  const int row = CurrentRow();
  if (row < 0) return;
  const int last = model_->rowCount() - 1;
  if (row == last) {
    app_.dialogs.Message(DisplayName(row) + "は移動できません", "確認");
  } else {
    std::string names;
    for (int r = 0; r < last; ++r) names += (r > 0 ? "," : "") + DisplayName(r);
    // idNo counts from 1 in both directions. With five rows and row 1 current, 2 goes in; an
    // answer of 4 becomes target 3.
    app_.session.inputData.idNo = row + 1;
    WindowAnswer answer = OpenWindow<TSELECTF>(app_, {.mode = "定義ソート", .given = names}, this);
    const int target = static_cast<int>(app_.session.inputData.idNo) - 1;
    app_.session.inputData.idNo = 0;
    if (!answer.Empty() && target >= 0 && target < last && target != row) {
      const int column = CurrentColumn();
      restoring_ = true;
      // The target counts positions after the row is taken out: moving row 1 of 0 1 2 3 4 to 3
      // gives 0 2 3 1 4, with the last row still last. The number column is then rewritten to
      // match.
      QList<QStandardItem*> items = model_->takeRow(row);
      model_->insertRow(target, items);
      for (int r = 0; r < model_->rowCount(); ++r) model_->item(r, 0)->setText(QString::number(r + 1));
      restoring_ = false;
      grid1_->setCurrentIndex(model_->index(target, column));
      SetChanged(true);
    }
  }
  ReadCurrentRow();
}

void TTeigiSetF::LoadPredefinedCon(int tag) {
  if (tag < 1 || tag > static_cast<int>(predefined_.size())) return;
  const std::size_t i = static_cast<std::size_t>(tag - 1);
  if (!app_.dialogs.YesNo(predefined_[i] + "に定義を変更しますか", "確認")) return;
  // The new file replaces the data set's in one rename: the old one stays whole until the copy is.
  const std::string bytes = ReadFileBytes(app_.paths.PredefinedFolder() / predefinedFiles_[i]);
  WriteFileAtomic(app_.store.DataFolder() / kDefinitionFileName, bytes);
  // Fill shows the store's table, not the file, so the store has to reload between writing and
  // filling. Edits in the grid that were not registered are replaced here.
  app_.store.LoadDefinitions();
  Fill();
  SetChanged(true);
  ReadCurrentRow();
}

// Only lines after the start marker are replaced, one for each grid row; the other lines of the
// file are written back as they were read.
void TTeigiSetF::RegisterCon() {
  if (!changed_) return;
  if (!app_.dialogs.YesNo("定義を更新しますか", "確認")) {
    ReadCurrentRow();
    return;
  }
  const std::filesystem::path dataFolder = app_.store.DataFolder();
  std::vector<std::string> lines = ReadTextLines(DefinitionFileOf(dataFolder, app_.paths.ProgramFolder()));
  std::size_t start = 0;
  while (start < lines.size() && lines[start] != kDefinitionStart) ++start;
  if (start == lines.size()) {
    lines.insert(lines.begin(), kDefinitionStart);
    start = 0;
  }
  for (int r = 0; r < model_->rowCount(); ++r) {
    // The boxes follow in column order, 4 to 8: a first row with only shown and input ticked ends
    // in ",1,0,1,0,0" and starts with "1=".
    std::string line = std::to_string(r + 1) + "=" + Cell(r, 1) + "," + Cell(r, 2) + "," + Cell(r, kNameColumn);
    for (int column = kFirstCheckColumn; column < kColumnCount; ++column) line += Checked(r, column) ? ",1" : ",0";
    // With the marker at index 2, row 0 goes to index 3. The index is never more than one past the
    // end, because each row adds its line when there is none, so push_back puts it in the right
    // place.
    const std::size_t at = start + 1 + static_cast<std::size_t>(r);
    if (at < lines.size()) {
      lines[at] = line;
    } else {
      lines.push_back(line);
    }
  }
  WriteTextLines(dataFolder / kDefinitionFileName, lines);
  // Cleared before closing, so that the test of the discard question finds nothing unsaved.
  SetChanged(false);
  conventions_->CloseConfirmed(kChanged);
}

namespace {

void TeigiSetClick(MenuHost& host, const MenuItemSpec&) {
  if (OpenWindow<TTeigiSetF>(host.App(), {}, &host.Window()).Changed()) host.ReloadDefinitions();
  host.ReadTitleAndRow();
}

const MenuOwnerRegistration kTeigiSetMenu{{.owner = "definition_editor", .handler = TeigiSetClick}};

}  // namespace
}  // namespace tesma

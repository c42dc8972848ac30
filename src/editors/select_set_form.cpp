#include "editors/select_set_form.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/dialogs.h"
#include "common/text.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "editors/choice_list_write.h"
#include "editors/editor_grid.h"
#include "entry/input_form.h"
#include "main/menu_owners.h"
#include "speech/menu_bar.h"
#include "speech/speech.h"
#include "speech/spoken_item_model.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"
#include "store/data_module.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr MenuBarItem kMenus[] = {
    MenuOf("file", "ファイル(&F)"),
    ItemOf("addg", "追加            F2", TSelectSetF::kAddTag, "file"),
    ItemOf("teiseig", "訂正            F3", TSelectSetF::kCorrectTag, "file", {.enabled = false}),
    ItemOf("accessclearg", "アクセスキークリア     DEL", TSelectSetF::kClearKeyTag, "file", {.enabled = false}),
    ItemOf("tourokug", "登録            F5", TSelectSetF::kRegisterTag, "file", {.enabled = false}),
    ItemOf("Exit1", "終了(&X)", TSelectSetF::kExitTag, "file"),
};

constexpr const char* kHeaders[TSelectSetF::kColumnCount] = {"No", "選択名", "表示", "ｱｸｾｽｷｰ", "状態", "id", "idNo"};
constexpr char kLoaded[] = "既存";
constexpr char kAdded[] = "新規";
constexpr char kEdited[] = "変更";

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
  return item;
}

QList<QStandardItem*> RowItems(int number, const std::string& text, bool shown, const std::string& key,
                               const std::string& state, const std::string& id, const std::string& idNo) {
  return {TextItem(std::to_string(number), Qt::AlignRight | Qt::AlignVCenter),
          TextItem(text),
          CheckItem(shown),
          TextItem(key, Qt::AlignCenter),
          TextItem(state),
          TextItem(id),
          TextItem(idNo)};
}

}  // namespace

TSelectSetF::TSelectSetF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  listNumber_ = ToInt(app_.OpenMode());
  const std::string title = std::exchange(app_.ReturnText(), std::string()) + "の　設定";
  c.SetTitle(title);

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
      .Grid(grid1_, {.caption = title, .name = "Grid1", .label = false, .literal = true},
            {.skipEmptyCells = false,
             .homeWithoutHeaderOnFirstRow = true,
             .repeatOnShiftHomeEnd = false,
             .focusLeadIn = {},
             .cellReading = [this](int row, int column) { return CellReading(row, column); },
             .isEmpty = [this] { return itemCount_ == 0; }});

  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { MenuClick(item.tag); });
  layout->setMenuBar(menus_->Bar());
  Fill();
  grid1_->setColumnHidden(kIdColumn, true);
  grid1_->setColumnHidden(kIdNoColumn, true);

  connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (filling_ || item->column() != kShownColumn) return;
    MarkEdited(item->row());
    conventions_->Announce(std::string(kHeaders[kShownColumn]) + " " +
                           (item->checkState() == Qt::Checked ? "ﾁｪｯｸ " : "ﾁｪｯｸ ﾅｼ "));
    SetChanged(true);
  });
  connect(grid1_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateMenus(); });

  c.SetKeyHandler([this](QWidget*, QKeyEvent* key) { return KeyPress(key); });
  c.SetDiscardQuestion("編集中の分類設定", [this] { return changed_; });
  c.KeepGeometry(kGeometryKey);
  c.KeepColumnWidths(grid1_, kGeometryKey, kColumnKeys);
  c.SetOnOpened([this] { FitColumnsWhenNoneStored(*conventions_, grid1_, kGeometryKey, kColumnKeys); });
  c.FocusOnOpen(grid1_);
  resize(560, 420);
}

TSelectSetF::~TSelectSetF() = default;

void TSelectSetF::Fill() {
  filling_ = true;
  model_->setRowCount(0);
  Rows rows = app_.store.M1db().Select("SELECT * FROM SelectTable WHERE selectSyu=? ORDER BY id", {Value(listNumber_)});
  for (; !rows.Eof(); rows.Next()) {
    const int number = model_->rowCount() + 1;
    model_->appendRow(RowItems(number, VariantText(rows.Field("SelectStr"), ""),
                               VariantInt(rows.Field("HyojiChk"), 0) != 0, VariantText(rows.Field("key"), ""), kLoaded,
                               VariantText(rows.Field("id"), ""), VariantText(rows.Field("idNo"), "")));
  }
  itemCount_ = model_->rowCount();
  if (itemCount_ == 0) model_->appendRow(RowItems(1, "", false, "", "", "", ""));
  filling_ = false;
  grid1_->setCurrentIndex(model_->index(0, 0));
  UpdateMenus();
}

std::string TSelectSetF::Cell(int row, int column) const {
  return model_->index(row, column).data().toString().toStdString();
}

int TSelectSetF::CurrentRow() const { return grid1_->currentIndex().isValid() ? grid1_->currentIndex().row() : 0; }
int TSelectSetF::CurrentColumn() const {
  return grid1_->currentIndex().isValid() ? grid1_->currentIndex().column() : 0;
}

std::string TSelectSetF::CellReading(int row, int column) const {
  if (itemCount_ == 0) return kNoEntries;
  switch (column) {
    case 0:
      return Cell(row, 0);
    case kShownColumn:
      return std::string(kHeaders[column]) + " " +
             (model_->index(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked ? "ﾁｪｯｸ " : "ﾁｪｯｸ ﾅｼ ");
    case kKeyColumn: {
      const std::string key = Cell(row, kKeyColumn);
      return key.empty() ? " アクセスキー ナシ " : " アクセスキー " + key;
    }
    default:
      return std::string(kHeaders[column]) + " " + Cell(row, column);
  }
}

void TSelectSetF::ReadCurrentRow() {
  if (GridReading* reading = conventions_->GridOf(grid1_)) conventions_->Announce(reading->CurrentRowReading());
}

void TSelectSetF::MarkEdited(int row) {
  if (Cell(row, kStateColumn) != kAdded) model_->item(row, kStateColumn)->setText(Q(kEdited));
}

void TSelectSetF::SetChanged(bool changed) {
  changed_ = changed;
  UpdateMenus();
}

void TSelectSetF::UpdateMenus() {
  menus_->Action("teiseig")->setEnabled(itemCount_ > 0);
  menus_->Action("accessclearg")->setEnabled(!Cell(CurrentRow(), kKeyColumn).empty());
  menus_->Action("tourokug")->setEnabled(changed_);
}

void TSelectSetF::MenuClick(int tag) {
  switch (tag) {
    case kAddTag:
      return AddCon();
    case kCorrectTag:
      return CorrectCon();
    case kClearKeyTag:
      return ClearKeyCon();
    case kRegisterTag:
      return RegisterCon();
    case kExitTag:
      close();
      return;
    default:
      return;
  }
}

bool TSelectSetF::KeyPress(QKeyEvent* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  switch (key->key()) {
    case Qt::Key_F2:
      AddCon();
      return true;
    case Qt::Key_F3:
      if (itemCount_ > 0) CorrectCon();
      return true;
    case Qt::Key_F5:
      if (changed_) RegisterCon();
      return true;
    case Qt::Key_Delete:
      ClearKeyCon();
      return true;
    default:
      break;
  }
  if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
    // Letters belong to the access-key column alone; elsewhere they do nothing.
    if (CurrentColumn() == kKeyColumn) {
      const int row = CurrentRow();
      const std::string letter(1, static_cast<char>('A' + (key->key() - Qt::Key_A)));
      model_->item(row, kKeyColumn)->setText(Q(letter));
      MarkEdited(row);
      conventions_->Voice().SecondReaderSpeak(letter);
      SetChanged(true);
    }
    return true;
  }
  return false;
}

void TSelectSetF::AddCon() { EditText(true); }

void TSelectSetF::CorrectCon() {
  if (itemCount_ > 0) EditText(false);
}

void TSelectSetF::EditText(bool adding) {
  WindowAnswer answer =
      OpenWindow<TInputF>(app_, {.mode = "選択名", .given = adding ? "" : Cell(CurrentRow(), kTextColumn)}, this);
  if (!answer.text.empty()) {
    int row = CurrentRow();
    filling_ = true;
    if (adding) {
      if (itemCount_ > 0) {
        model_->appendRow(RowItems(model_->rowCount() + 1, "", true, "", kAdded, "", ""));
        row = model_->rowCount() - 1;
      } else {
        row = 0;
        model_->item(row, kShownColumn)->setCheckState(Qt::Checked);
        model_->item(row, kStateColumn)->setText(Q(kAdded));
      }
      ++itemCount_;
    } else {
      MarkEdited(row);
    }
    model_->item(row, kTextColumn)->setText(Q(answer.text));
    model_->item(row, kIdColumn)->setText(QString::number(row + 1));
    filling_ = false;
    grid1_->setCurrentIndex(model_->index(row, kTextColumn));
    SetChanged(true);
  }
  ReadCurrentRow();
}

void TSelectSetF::ClearKeyCon() {
  const int row = CurrentRow();
  if (Cell(row, kKeyColumn).empty()) return;
  model_->item(row, kKeyColumn)->setText(QString());
  MarkEdited(row);
  SetChanged(true);
  conventions_->Announce("ｱｸｾｽｷｰ　ｸﾘｱ");
}

void TSelectSetF::RegisterCon() {
  if (!changed_) return;
  if (!app_.dialogs.YesNo("分類設定を更新しますか", "確認")) {
    ReadCurrentRow();
    return;
  }
  std::vector<ChoiceRow> rows;
  for (int r = 0; r < model_->rowCount(); ++r) {
    const int id = ToInt(Cell(r, kIdColumn));
    rows.push_back({.id = id > 0 ? id : r + 1,
                    .text = Cell(r, kTextColumn),
                    .shown = model_->item(r, kShownColumn)->checkState() == Qt::Checked,
                    .key = Cell(r, kKeyColumn)});
  }
  WriteChoiceList(app_.store.M1db(), listNumber_, rows);
  app_.store.LoadChoiceLists();
  SetChanged(false);
  conventions_->CloseConfirmed(kChanged);
}

namespace {

void SelectClick(MenuHost& host, const MenuItemSpec& item) {
  const int list = item.tag;
  const std::string title = host.App().store.ChoiceListTitle(list);
  if (!OpenWindow<TSelectSetF>(host.App(), {.mode = std::to_string(list), .given = title}, &host.Window()).Empty()) {
    host.RereadView();
  }
  host.ReadTitleAndRow();
}

const MenuOwnerRegistration kSelectSetMenu{{.owner = "choice_list_editor", .handler = SelectClick}};

}  // namespace
}  // namespace tesma

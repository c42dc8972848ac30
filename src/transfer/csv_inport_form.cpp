/*
 * Takes a CSV file from the menu click to the finished import. CsvInportClick asks for the file,
 * has it confirmed and parsed, and opens the window with the records. The window makes one row per
 * item of the first record and keeps each choice twice: mapping_ holds the field name for the
 * import, MappingModel the caption on display, and ChangeTarget updates both. Buttons, menu and F5
 * meet in InportCon, which hands records and mapping to CsvInportCon and closes the window or
 * leaves it open by the outcome. The closing text returns through OpenWindow to the click handler.
 */
#include "transfer/csv_inport_form.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

#include "common/dialogs.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "main/menu_owners.h"
#include "main/sinki_data_sakusei_form.h"
#include "speech/display_scheme.h"
#include "speech/menu_bar.h"
#include "speech/modal.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"
#include "store/data_module.h"
#include "transfer/import_commands.h"

namespace tesma {

// The mapping rows: the item of the file's first line and the caption of the field it goes to.
class MappingModel final : public QAbstractTableModel {
 public:
  // targets_ takes its length from the member sources_, since the parameter has been moved from by
  // then. Members are initialised in the order of their declaration, so sources_ must stay
  // declared before targets_.
  MappingModel(std::vector<std::string> sources, QObject* parent)
      : QAbstractTableModel(parent), sources_(std::move(sources)), targets_(sources_.size(), kNoImport) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(sources_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const auto row = static_cast<std::size_t>(index.row());
    return QString::fromStdString(index.column() == 0 ? sources_[row] : targets_[row]);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString::fromUtf8(section == 0 ? "取り込み元" : "読み込み先");
  }
  // The new text is stored before dataChanged goes out, because the view reads the cell again in
  // response. The row must be in range; ChangeTarget tests it beforehand.
  void SetTarget(int row, const std::string& caption) {
    targets_[static_cast<std::size_t>(row)] = caption;
    Q_EMIT dataChanged(index(row, 1), index(row, 1));
  }

 private:
  std::vector<std::string> sources_;
  std::vector<std::string> targets_;
};

namespace {

constexpr MenuBarItem kMenus[] = {
    MenuOf("file", "ファイル(&F)"),
    ItemOf("Inport1", "取り込みの実行        F5", TCsvInportF::kCurrentTag, "file"),
    ItemOf("Exit1", "終了(&X)", TCsvInportF::kExitTag, "file"),
};

// One width per zoom level, used for both columns: level 1 gives 150, level 3 gives 300. The
// constructor indexes with zoom - 1, so a further zoom level needs an entry here.
constexpr int kColumnWidths[] = {150, 200, 300, 400, 500, 600, 700, 800};

}  // namespace

TCsvInportF::TCsvInportF(AppContext& app, std::vector<CsvRecord> records, QWidget* parent)
    : QDialog(parent), app_(app), records_(std::move(records)) {
  targets_ = CsvTargetsOf(app_.store.Definitions());
  const std::vector<std::string> sources = records_.empty() ? std::vector<std::string>{} : records_.front().items;
  // Runs parallel to the model's rows, so one row number serves both. No row has a field name yet,
  // which matches the kNoImport caption the model starts with.
  mapping_.assign(sources.size(), {});

  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("CSVファイル");
  WindowBuilder form(c);
  comboBox1_ = form.Combo({.caption = "1行目", .name = "ComboBox1", .labelName = "Label1", .phrase = "1行目の　選択 "});
  comboBox1_->addItems({QString::fromUtf8("項目名なし"), QString::fromUtf8("項目名あり")});
  grid1_ = new QTableView(this);
  grid1_->setObjectName(QStringLiteral("Grid1"));
  // The grid is the model's parent, so Qt deletes the model together with the grid.
  model_ = new MappingModel(sources, grid1_);
  grid1_->setModel(model_);
  GridOptions options;
  options.cellReading = [this](int row, int column) {
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString() + " " +
           model_->data(model_->index(row, column), Qt::DisplayRole).toString().toStdString();
  };
  form.Grid(grid1_, {.caption = "取り込み設定", .name = "Grid1", .label = false}, options);
  const int zoom = ValidZoomLevel(app_.shared.display.zoomLevel);
  for (int column = 0; column < 2; ++column) grid1_->setColumnWidth(column, kColumnWidths[zoom - 1]);
  button1_ = form.Button({.caption = "現在のデータに取り込み", .name = "Button1"});
  button2_ = form.Button({.caption = "新規データに取り込み", .name = "Button2", .tag = kNewTag});
  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { MenuClick(item.tag); });
  layout()->setMenuBar(menus_->Bar());

  connect(button1_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { InportCon(kCurrentTag); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { InportCon(kNewTag); }); });
  // Returns true for the keys it acts on. F5 counts on every control but only without modifiers;
  // Space counts only in the grid with the current cell in column 1, the target column, as columns
  // are numbered from 0.
  c.SetKeyHandler([this](QWidget* control, QKeyEvent* key) {
    if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
      InportCon(kCurrentTag);
      return true;
    }
    if (control == grid1_ && key->key() == Qt::Key_Space && grid1_->currentIndex().column() == 1) {
      ChangeTarget();
      return true;
    }
    return false;
  });
  c.FocusOnOpen(comboBox1_);
  setWindowState(windowState() | Qt::WindowMaximized);
}

TCsvInportF::~TCsvInportF() = default;

// Searches the targets by field name. A name that none of them has, as in a row without a target,
// gives kNoImport.
std::string TCsvInportF::CaptionOf(const std::string& field) const {
  for (const CsvTarget& t : targets_) {
    if (t.fieldName == field) return t.caption;
  }
  return kNoImport;
}

void TCsvInportF::ChangeTarget() {
  const int row = grid1_->currentIndex().row();
  // Without a current cell the row is -1. It is tested before the cast, which would turn it into a
  // huge index.
  if (row < 0 || static_cast<std::size_t>(row) >= mapping_.size()) return;
  const auto r = static_cast<std::size_t>(row);
  mapping_[r] = NextTarget(targets_, mapping_, r);
  const std::string caption = CaptionOf(mapping_[r]);
  model_->SetTarget(row, caption);
  conventions_->SpeakLater(caption);
}

// Every tag but kExitTag goes on as an import tag, so a menu item with another purpose needs its
// own branch here.
void TCsvInportF::MenuClick(int tag) {
  if (tag == kExitTag) {
    close();
    return;
  }
  InportCon(tag);
}

void TCsvInportF::InportCon(int tag) {
  // Filled for kNewTag alone, otherwise left as constructed. The lambda opens no window at this
  // point: that happens when it is called, and its result tells whether that window reported a
  // change.
  NewDataSetRunner newDataSet;
  if (tag == kNewTag) {
    newDataSet = [this] { return OpenWindow<TSinkiDataSakuseiF>(app_, {}, true, this).Changed(); };
  }
  // Index 1 is the second text given to addItems, so the order there decides what this means.
  const bool header = comboBox1_->currentIndex() == 1;
  switch (CsvInportCon(app_.store, app_.dialogs, records_, mapping_, header, newDataSet, app_.session.today)) {
    case ImportOutcome::Imported:
      conventions_->CloseConfirmed(kImported);
      return;
    case ImportOutcome::Close:
      conventions_->CloseConfirmed({});
      return;
    case ImportOutcome::StayOpen:
      return;
  }
}

namespace {

// "CSVデータの取り込み(&C)": the file, the question, the window; a completed import ends the program.
void CsvInportClick(MenuHost& host, const MenuItemSpec&) {
  AppContext& app = host.App();
  const std::string file = app.dialogs.ChooseFile("開く", Paths::DocumentsFolder().string(), "CSV files (*.csv *.CSV)");
  if (file.empty()) return;
  // With an error_code the test returns false instead of throwing, so a missing file, a folder and
  // a path that cannot be examined all end in the same message.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    app.dialogs.Message("取り込みするファイルがありません");
    host.ReadTitleAndRow();
    return;
  }
  if (!app.dialogs.YesNo(file + "を取り込みしますか")) {
    host.ReadTitleAndRow();
    return;
  }
  std::vector<CsvRecord> records;
  // The file is read and decoded before the window is made, so a file that cannot be decoded is
  // reported here and no window opens.
  try {
    records = ReadCsvFile(file);
  } catch (const TesmaError& e) {
    app.dialogs.Message(e.what());
    host.ReadTitleAndRow();
    return;
  }
  // A file whose first line is empty has nothing to map.
  if (records.empty()) {
    app.dialogs.Message("取り込みするデータがありません");
    host.ReadTitleAndRow();
    return;
  }
  WindowAnswer answer = OpenWindow<TCsvInportF>(app, {.given = file}, std::move(records), &host.Window());
  // Any other answer means that nothing was imported through this window, so the host stays open
  // and reads its title and row again.
  if (answer.text == TCsvInportF::kImported) {
    host.Window().close();
    return;
  }
  host.ReadTitleAndRow();
}

const MenuOwnerRegistration kCsvImportMenu{{.owner = "csv_import", .handler = CsvInportClick}};

}  // namespace
}  // namespace tesma

#include "transfer/text_out_set_form.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

#include "common/dialogs.h"
#include "common/ini.h"
#include "common/tesma_error.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "main/mainPF.h"
#include "main/menu_owners.h"
#include "speech/menu_bar.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"
#include "store/data_module.h"

namespace tesma {

// No, 出力 (a check box) and 設定名, one row per field.
class FieldChoiceModel final : public QAbstractTableModel {
 public:
  FieldChoiceModel(ExportFields fields, QObject* parent) : QAbstractTableModel(parent), fields_(std::move(fields)) {
    for (const TeigiType& f : fields_) checked_.push_back(f.shown);
  }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (index.column() == 1 && role == Qt::CheckStateRole) return checked_[row] ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) {
      return index.column() == 0   ? int(Qt::AlignRight | Qt::AlignVCenter)
             : index.column() == 1 ? int(Qt::AlignCenter)
                                   : QVariant();
    }
    if (role != Qt::DisplayRole) return {};
    if (index.column() == 0) return QString::number(index.row() + 1);
    if (index.column() == 2) return QString::fromStdString(fields_[row].displayName);
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == 1) flags |= Qt::ItemIsUserCheckable;
    return flags;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeaders[] = {"No", "出力", "設定名"};
    return section >= 0 && section < 3 ? QString::fromUtf8(kHeaders[section]) : QVariant();
  }
  bool Toggle(int row) {
    auto r = static_cast<std::size_t>(row);
    checked_[r] = !checked_[r];
    Q_EMIT dataChanged(index(row, 1), index(row, 1), {Qt::CheckStateRole});
    return checked_[r];
  }
  ExportFields Checked() const {
    ExportFields out;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (checked_[i]) out.push_back(fields_[i]);
    }
    return out;
  }

 private:
  ExportFields fields_;
  std::vector<bool> checked_;
};

namespace {

constexpr MenuBarItem kMenus[] = {
    MenuOf("File1", "ファイル(&F)"),
    ItemOf("FolderSet1", "書き出し先フォルダ設定", TTextOutSetF::kFolderSetTag, "File1"),
    MenuOf("Folder1", "書き出し先フォルダ", "File1"),
    ItemOf("FolderName1", "", 0, "Folder1"),
    ItemOf("Exit1", "終了(&X)", TTextOutSetF::kExitTag, "File1"),
};

}  // namespace

TTextOutSetF::TTextOutSetF(AppContext& app, int mode, std::vector<std::int32_t> ids, bool extractedOnly,
                           QWidget* parent)
    : QDialog(parent), app_(app), mode_(mode), ids_(std::move(ids)), extractedOnly_(extractedOnly) {
  app_.ReturnText().clear();
  const bool csv = mode_ == kCsvTag;
  const std::size_t count = ReadExportSet(app_.store.M1db(), ids_, extractedOnly_).size();

  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle(csv ? "CSV書き出し" : "テキスト書き出し");
  WindowBuilder form(c);
  grid1_ = new QTableView(this);
  model_ = new FieldChoiceModel(ExportFieldRows(app_.store.Definitions(), csv), grid1_);
  grid1_->setModel(model_);
  GridOptions options;
  options.focusLeadIn = [] { return std::string("書出し定義設定"); };
  form.Grid(grid1_, {.caption = "書出し定義設定", .name = "Grid1", .label = false}, options);
  comboBox1_ = form.Combo({.caption = "書出方法", .name = "ComboBox1", .labelName = "Label1"});
  comboBox1_->addItems({QString::fromUtf8("個別書出"), QString::fromUtf8("連結書出")});
  comboBox1_->setCurrentIndex(0);
  comboBox1_->setEnabled(!csv && count > 1);
  button1_ = form.Button({.caption = "書き出し実行", .name = "Button1", .tag = kWriteTag});
  button2_ = form.Button({.caption = "キャンセル", .name = "Button2", .tag = kCancelTag});
  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { MenuClick(item.tag); });
  layout()->setMenuBar(menus_->Bar());
  menus_->Action("FolderName1")->setText(QString::fromStdString(ExportFolder().string()));
  c.KeepGeometry("textout");
  c.KeepColumnWidths(grid1_, "textout", "no,chk,namae");

  connect(button1_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { WriteCon(); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { close(); });
  c.SetKeyHandler([this](QWidget* control, QKeyEvent* key) {
    if (control == grid1_ && key->key() == Qt::Key_Space && grid1_->currentIndex().column() == 1) {
      ToggleCheck();
      return true;
    }
    return false;
  });
  c.FocusOnOpen(grid1_);
}

TTextOutSetF::~TTextOutSetF() = default;

std::filesystem::path TTextOutSetF::ExportFolder() const {
  return ExportFolderOf(ExportFolderSetting(app_.paths.HasetIni()));
}

void TTextOutSetF::ToggleCheck() {
  const int row = grid1_->currentIndex().row();
  if (row < 0) return;
  conventions_->SpeakLater(std::string("出力") + (model_->Toggle(row) ? " ﾁｪｯｸ" : " ﾁｪｯｸ ﾅｼ"));
}

void TTextOutSetF::MenuClick(int tag) {
  if (tag == kExitTag) {
    close();
  } else if (tag == kFolderSetTag) {
    FolderSetCon();
  }
}

void TTextOutSetF::FolderSetCon() {
  std::string folder = ExportFolder().string();
  if (!app_.dialogs.ChooseFolder(folder)) return;
  if (!app_.dialogs.YesNo("書き出し先フォルダを" + folder + "しますか")) return;
  WriteSetting(app_.paths.HasetIni(), haset::kExportFolder, folder);
  menus_->Action("FolderName1")->setText(QString::fromStdString(ExportFolder().string()));
}

void TTextOutSetF::WriteCon() {
  std::vector<ItiranType> entries = ReadExportSet(app_.store.M1db(), ids_, extractedOnly_);
  const ExportFields fields = model_->Checked();
  try {
    if (mode_ == kCsvTag) {
      WriteCsvExport(ExportFolder(), entries, fields, app_.store.Choices(), app_.session.today);
    } else {
      WriteTextExport(ExportFolder(), entries, fields, app_.store.Choices(),
                      comboBox1_->currentIndex() == 1 ? TextMethod::Renketu : TextMethod::Kobetu);
    }
  } catch (const TesmaError& e) {
    // The window stays open and nothing is reported as saved.
    app_.dialogs.Message(e.what());
    return;
  }
  conventions_->CloseConfirmed(kSaved);
}

namespace {

// TEXTファイル, CSVファイル and ファイル保存先フォルダを開く of the main window.
void TextOutClick(MenuHost& host, const MenuItemSpec& item) {
  AppContext& app = host.App();
  if (item.tag == 8) {
    const std::filesystem::path folder = ExportFolderOf(ExportFolderSetting(app.paths.HasetIni()));
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      app.dialogs.Message("ファイル保存先フォルダがありません");
    } else {
      app.shell.Open(folder.string());
    }
    host.ReadTitleAndRow();
    return;
  }
  auto* form = dynamic_cast<TForm1*>(&host.Window());
  if (!form) return;
  std::vector<std::int32_t> marked;
  for (const ItiranType& e : form->ViewEntries()) {
    if (e.marked) marked.push_back(e.idNo);
  }
  if (marked.empty()) return;
  WindowAnswer answer = OpenWindow<TTextOutSetF>(
      app, {}, item.tag == TTextOutSetF::kCsvTag ? TTextOutSetF::kCsvTag : TTextOutSetF::kTextTag, std::move(marked),
      false, &host.Window());
  host.ReadTitleAndRow(answer.text == TTextOutSetF::kSaved ? answer.text : std::string());
}

const MenuOwnerRegistration kExportMenu{{.owner = "export", .handler = TextOutClick}};

}  // namespace
}  // namespace tesma

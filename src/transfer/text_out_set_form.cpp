/*
 * Shows what an export will contain, lets the user change it and writes the marked entries as
 * text, CSV or iCalendar. The mode given to the window selects one of two table models: a list of
 * fields with check boxes, or the mapping of three event texts to fields. Space changes the
 * current row through the model, and WriteCon later asks the same model for the final choice. The
 * folder comes from the settings each time it is needed. After a successful write the window
 * closes with kSaved, which the menu handler has read out with the title.
 */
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
#include "transfer/ical.h"

namespace tesma {

// No, 出力 (a check box) and 設定名, one row per field.
class FieldChoiceModel final : public QAbstractTableModel {
 public:
  // The check boxes start from each field's shown flag. The loop goes over the member fields_,
  // because the parameter has already been moved from. checked_ runs parallel to fields_, one flag
  // per row.
  FieldChoiceModel(ExportFields fields, QObject* parent) : QAbstractTableModel(parent), fields_(std::move(fields)) {
    for (const TeigiType& f : fields_) checked_.push_back(f.shown);
  }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
  // The check box column answers only the check state and alignment roles and has no display text.
  // The row is used as an index without a range check, so only indexes made by this model may come
  // in.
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
  // The check box column needs ItemIsUserCheckable on top of the base flags to count as checkable
  // for the view.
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
  // The row must exist; ToggleCheck turns away a missing current row first. dataChanged names one
  // cell and one role, enough for the view to redraw the box. The new state is returned for the
  // speech output.
  bool Toggle(int row) {
    auto r = static_cast<std::size_t>(row);
    checked_[r] = !checked_[r];
    Q_EMIT dataChanged(index(row, 1), index(row, 1), {Qt::CheckStateRole});
    return checked_[r];
  }
  // The result keeps the order of the rows, so the order of the fields handed to the export
  // follows the list on screen. With no box checked it is empty.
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

// No, the text of the event and 設定名, the field it comes from: one row each for SUMMARY, LOCATION and
// DESCRIPTION.
class IcalMappingModel final : public QAbstractTableModel {
 public:
  static constexpr char kNone[] = "出力しない";

  // Starts from the default mapping and collects the fields the user can step through. rfind with
  // position 0 is a test for the prefix "koumoku", so other definitions are not offered. A default
  // may be empty, which shows as kNone.
  IcalMappingModel(const DefinitionTable& definitions, QObject* parent) : QAbstractTableModel(parent) {
    const IcalFields defaults = DefaultIcalFields(definitions);
    fields_ = {defaults.summary, defaults.location, defaults.description};
    for (const TeigiType& d : definitions) {
      if (d.fieldName.rfind("koumoku", 0) == 0) choices_.push_back({d.fieldName, d.displayName});
    }
  }
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole && index.column() == 0) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    // The order of these texts has to match fields_ and Fields(): row 0 is the summary, row 1 the
    // location, row 2 the description. Changing one without the others would export a field under
    // the wrong heading.
    static const char* const kTexts[] = {"SUMMARY (件名)", "LOCATION (場所)", "DESCRIPTION (内容とメモ)"};
    const auto row = static_cast<std::size_t>(index.row());
    if (index.column() == 0) return QString::number(index.row() + 1);
    if (index.column() == 1) return QString::fromUtf8(kTexts[row]);
    return QString::fromStdString(CaptionOf(fields_[row]));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeaders[] = {"No", "iCalendar", "設定名"};
    return section >= 0 && section < 3 ? QString::fromUtf8(kHeaders[section]) : QVariant();
  }
  // The next text field for the row, after the last one none; returns its caption.
  std::string Next(int row) {
    std::string& field = fields_[static_cast<std::size_t>(row)];
    // The size of choices_ stands for "not found", which covers both an empty field and a name
    // that is not on offer.
    std::size_t at = choices_.size();
    for (std::size_t i = 0; i < choices_.size(); ++i) {
      if (choices_[i].first == field) at = i;
    }
    // The steps form a circle with "none" as an extra stop. With three choices, the last is at
    // index 2, and 2 + 1 < 3 fails, so the field becomes empty; the next call finds nothing and
    // starts again at the first. Without any choices the field stays empty.
    if (at == choices_.size()) {
      field = choices_.empty() ? std::string() : choices_.front().first;
    } else {
      field = at + 1 < choices_.size() ? choices_[at + 1].first : std::string();
    }
    // Only the caption in column 2 depends on the mapping, so the view is told about that cell
    // alone.
    Q_EMIT dataChanged(index(row, 2), index(row, 2));
    return CaptionOf(field);
  }
  IcalFields Fields() const { return {.summary = fields_[0], .location = fields_[1], .description = fields_[2]}; }

 private:
  // A field name without a matching choice, including the empty one, is shown as kNone.
  std::string CaptionOf(const std::string& field) const {
    for (const auto& [name, caption] : choices_) {
      if (name == field) return caption;
    }
    return kNone;
  }
  std::array<std::string, 3> fields_;
  std::vector<std::pair<std::string, std::string>> choices_;
};

namespace {

// FolderName1 starts without a text because the folder is known only at run time; the constructor
// and FolderSetCon fill in its path.
constexpr MenuBarItem kMenus[] = {
    MenuOf("File1", "ファイル(&F)"),
    ItemOf("FolderSet1", "書き出し先フォルダ設定", TTextOutSetF::kFolderSetTag, "File1"),
    MenuOf("Folder1", "書き出し先フォルダ", "File1"),
    ItemOf("FolderName1", "", 0, "Folder1"),
    ItemOf("Exit1", "終了(&X)", TTextOutSetF::kExitTag, "File1"),
};

}  // namespace

// Sets up the window for one mode. Only one of the two models is created, and later code
// recognises iCalendar mode by icalModel_ being set. The entries are read here just for their
// count; WriteCon reads them again when it writes.
TTextOutSetF::TTextOutSetF(AppContext& app, int mode, std::vector<std::int32_t> ids, bool extractedOnly,
                           QWidget* parent)
    : QDialog(parent), app_(app), mode_(mode), ids_(std::move(ids)), extractedOnly_(extractedOnly) {
  // Removes an answer left by an earlier window, which could otherwise be taken for the result of
  // this one.
  app_.ReturnText().clear();
  const bool csv = mode_ == kCsvTag;
  const bool ical = mode_ == kIcalTag;
  const std::size_t count = ReadExportSet(app_.store.M1db(), ids_, extractedOnly_).size();

  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle(ical ? "iCalendar書き出し" : csv ? "CSV書き出し" : "テキスト書き出し");
  WindowBuilder form(c);
  // Each model below gets the grid as its parent, because setModel does not take ownership; the
  // model is then deleted together with the grid.
  grid1_ = new QTableView(this);
  if (ical) {
    icalModel_ = new IcalMappingModel(app_.store.Definitions(), grid1_);
    grid1_->setModel(icalModel_);
  } else {
    model_ = new FieldChoiceModel(ExportFieldRows(app_.store.Definitions(), csv), grid1_);
    grid1_->setModel(model_);
  }
  GridOptions options;
  options.focusLeadIn = [] { return std::string("書出し定義設定"); };
  form.Grid(grid1_, {.caption = "書出し定義設定", .name = "Grid1", .label = false}, options);
  comboBox1_ = form.Combo({.caption = "書出方法", .name = "ComboBox1", .labelName = "Label1"});
  comboBox1_->addItems({QString::fromUtf8("個別書出"), QString::fromUtf8("連結書出")});
  comboBox1_->setCurrentIndex(0);
  // Separate or joined output is a choice only for the text export with more than one entry. In
  // the other cases the box keeps index 0.
  comboBox1_->setEnabled(!csv && !ical && count > 1);
  button1_ = form.Button({.caption = "書き出し実行", .name = "Button1", .tag = kWriteTag});
  button2_ = form.Button({.caption = "キャンセル", .name = "Button2", .tag = kCancelTag});
  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { MenuClick(item.tag); });
  layout()->setMenuBar(menus_->Bar());
  // The action can be looked up only once the menu bar has been built from kMenus.
  menus_->Action("FolderName1")->setText(QString::fromStdString(ExportFolder().string()));
  c.KeepGeometry("textout");
  c.KeepColumnWidths(grid1_, "textout", "no,chk,namae");

  connect(button1_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { WriteCon(); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { close(); });
  c.SetKeyHandler([this](QWidget* control, QKeyEvent* key) {
    const int column = grid1_->currentIndex().column();
    // Column 1 reacts in both models, column 2 only in the mapping, where it shows the field being
    // changed. Space elsewhere in the grid is not handled here.
    if (control == grid1_ && key->key() == Qt::Key_Space && (column == 1 || (icalModel_ && column == 2))) {
      ToggleCheck();
      return true;
    }
    return false;
  });
  c.FocusOnOpen(grid1_);
}

TTextOutSetF::~TTextOutSetF() = default;

// Reads the setting on every call, so a folder chosen while the window is open applies to the next
// write.
std::filesystem::path TTextOutSetF::ExportFolder() const {
  return ExportFolderOf(ExportFolderSetting(app_.paths.HasetIni()));
}

void TTextOutSetF::ToggleCheck() {
  const int row = grid1_->currentIndex().row();
  // The grid has no current row when nothing is selected or the list is empty, and its index is
  // then -1.
  if (row < 0) return;
  // Stepping a mapping row speaks the new caption, while toggling a field speaks its new check
  // state, so the change is heard as well as seen.
  if (icalModel_) return conventions_->SpeakLater("設定名 " + icalModel_->Next(row));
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
  // The variable starts as the present folder and holds the chosen one after the dialog. The
  // setting is written only after both the choice and the question are confirmed.
  std::string folder = ExportFolder().string();
  if (!app_.dialogs.ChooseFolder(folder)) return;
  if (!app_.dialogs.YesNo("書き出し先フォルダを" + folder + "しますか")) return;
  WriteSetting(app_.paths.HasetIni(), haset::kExportFolder, folder);
  // The text is taken from the setting again, not from the variable, so the menu shows the folder
  // that an export will really use.
  menus_->Action("FolderName1")->setText(QString::fromStdString(ExportFolder().string()));
}

// The entries are read afresh, so changes made since the window opened are included. The read
// stands before the try, so an error in it is not shown by the message below but passes on to the
// Guarded call of the button.
void TTextOutSetF::WriteCon() {
  std::vector<ItiranType> entries = ReadExportSet(app_.store.M1db(), ids_, extractedOnly_);
  try {
    if (icalModel_) {
      // The current data set name goes along because the UIDs are formed from it and the entry's
      // number. The clock gives the stamp of the events, and today's date the file name.
      WriteIcalExport(ExportFolder(), entries, icalModel_->Fields(), app_.store.Choices(), app_.store.CurrentDataName(),
                      app_.session.today, std::chrono::system_clock::to_time_t(app_.clock.Now()));
    } else if (mode_ == kCsvTag) {
      WriteCsvExport(ExportFolder(), entries, model_->Checked(), app_.store.Choices(), app_.session.today);
    } else {
      // Index 1 is "連結書出", the second item added in the constructor. Any other index, also that of
      // the disabled box, writes the entries separately.
      WriteTextExport(ExportFolder(), entries, model_->Checked(), app_.store.Choices(),
                      comboBox1_->currentIndex() == 1 ? TextMethod::Renketu : TextMethod::Kobetu);
    }
  } catch (const TesmaError& e) {
    // The window stays open and nothing is reported as saved.
    app_.dialogs.Message(e.what());
    return;
  }
  // Reached only when the write did not throw.
  conventions_->CloseConfirmed(kSaved);
}

namespace {

// TEXTファイル, CSVファイル, iCalendarファイル and ファイル保存先フォルダを開く of the main window.
void TextOutClick(MenuHost& host, const MenuItemSpec& item) {
  AppContext& app = host.App();
  // This item needs no marked entries, so it is dealt with before the window and its selection are
  // looked at.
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
  // The marked entries belong to TForm1, so the command does nothing when the host is a different
  // kind of window.
  auto* form = dynamic_cast<TForm1*>(&host.Window());
  if (!form) return;
  std::vector<std::int32_t> marked = form->MarkedIds();
  if (marked.empty()) return;
  // A tag other than CSV or iCalendar falls back to the text export, so the window gets one of
  // three known modes.
  const int mode =
      item.tag == TTextOutSetF::kCsvTag || item.tag == TTextOutSetF::kIcalTag ? item.tag : TTextOutSetF::kTextTag;
  WindowAnswer answer = OpenWindow<TTextOutSetF>(app, {}, mode, std::move(marked), false, &host.Window());
  // After a save the answer text is read out together with the title; after a cancel an empty text
  // is passed.
  host.ReadTitleAndRow(answer.text == TTextOutSetF::kSaved ? answer.text : std::string());
}

// Being a namespace-scope object, it is constructed without any call from other code and ties the
// owner name "export" to the handler.
const MenuOwnerRegistration kExportMenu{{.owner = "export", .handler = TextOutClick}};

}  // namespace
}  // namespace tesma

// TForm1: creating, listing, switching and opening data sets, and the repair of the current one.

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "common/ini.h"
#include "common/tesma_error.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "entry/input_form.h"
#include "main/mainPF.h"
#include "main/sinki_data_sakusei_form.h"
#include "speech/modal.h"
#include "speech/window_conventions.h"

namespace tesma {

void TForm1::HensyuCon(int tag) {
  if (tag >= kAddTag && tag <= kViewTag) return EntryCon(tag);
  if (tag != kNewDataSetTag) return;
  QAction* file6 = Action("file6");
  if (file6 && !file6->isEnabled()) return;
  MainKeysOff off(app_);
  if (OpenWindow<TSinkiDataSakuseiF>(app_, {}, true, this).Changed()) {
    DataModule& store = app_.store;
    store.SettleNewDataSet();
    viewList_.Clear();
    GridHyoji();
    yearStartMonth_ = 1;
    MenuCheckCon("SyukeiTuki", 1);
    // The sort keys stay; the menus offer the new data set's fields.
    SortMenuADD();
    GridSet();
    GridSizeSet();
    DataSelectMemuAdd();
    SetChoiceListTitles();
    CountTrash();
    SetInfo2Caption();
    viewRange_ = PeriodStart(viewKind_, app_.session.today, weekStartDay_, yearStartMonth_);
    if (hooks_.loadAlarms) hooks_.loadAlarms();
    DataSQLSet();
  }
  ReadTitleAndRow();
}

void TForm1::DataSelectMemuAdd() {
  dataSetList_ = app_.store.DataSetList();
  SetItemEnabled("file6", !dataSetList_.empty());
  SetItemEnabled("file7", dataSetList_.size() >= 2);
  if (QAction* file7 = Action("file7")) file7->setEnabled(dataSetList_.size() >= 2);
  QMenu* menu = Menu("file7");
  if (!menu) return;
  ClearMenu(*menu);
  if (dataSetList_.empty()) return;
  currentDataIndex_ = 0;
  for (std::size_t i = 0; i < dataSetList_.size(); ++i) {
    const int tag = static_cast<int>(i) + 1;
    // The name is shown as it is: an "&" in a folder name must not become an accelerator.
    QString caption = QString::fromStdString(dataSetList_[i]);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = menu->addAction(caption);
    const std::string name = std::string("SD") + std::to_string(tag);
    action->setObjectName(QString::fromStdString(name));
    action->setCheckable(true);
    CheckGroup("SD")->addAction(action);
    actions_[name] = action;
    connect(action, &QAction::triggered, this, [this, tag] { Guard([this, tag] { DataSelectClick(tag); }); });
    if (dataSetList_[i] == app_.store.CurrentDataName()) currentDataIndex_ = tag;
  }
  MenuCheckCon("SD", currentDataIndex_);
}

void TForm1::DataSelectClick(int tag) {
  if (tag == currentDataIndex_) {
    MenuCheckCon("SD", currentDataIndex_);
    return;
  }
  if (tag < 1 || tag > static_cast<int>(dataSetList_.size())) return;
  DataModule& store = app_.store;
  MainKeysOff off(app_);
  const std::string name = dataSetList_[static_cast<std::size_t>(tag - 1)];
  if (!store.CheckSwitchTarget(name)) {
    MenuCheckCon("SD", currentDataIndex_);
  } else {
    const bool allowed =
        !store.LoadStartupPassword(name) || !OpenWindow<TInputF>(app_, {.mode = kPasswordMode}, this).Empty();
    if (!allowed) {
      store.CancelSwitch();
      MenuCheckCon("SD", currentDataIndex_);
    } else {
      DataSetSettings settings;
      try {
        settings = store.SwitchDataSet(name);
      } catch (const TesmaError&) {
        store.CancelSwitch();
        MenuCheckCon("SD", currentDataIndex_);
        throw;
      }
      // The entries on screen belong to the data set that is no longer open: nothing may act on them.
      viewList_.Clear();
      GridHyoji();
      SetInfo2Caption();
      currentDataIndex_ = tag;
      MenuCheckCon("SD", tag);
      CountTrash();
      SetChoiceListTitles();
      yearStartMonth_ = settings.yearStartMonth;
      MenuCheckCon("SyukeiTuki", yearStartMonth_);
      // Shift+F1 goes on from where it was: only start-up begins the steps at the first field.
      sortKeys_ = settings.sortKeys;
      SortStrChkCon();
      SortMenuADD();
      GridSet();
      GridSizeSet();
      viewRange_ = PeriodStart(viewKind_, app_.session.today, weekStartDay_, yearStartMonth_);
      if (hooks_.loadAlarms) hooks_.loadAlarms();
      DataSQLSet();
    }
  }
  GridYmiage(CaptionHyojiStr(), CurrentRow(), 0);
}

void TForm1::D1Click() {
  app_.shell.Open(app_.store.DataFolderToOpen().string());
  ReadTitleAndRow();
}

void TForm1::menteClick() {
  const bool wasUnreadable = !app_.store.UnreadableNotice().empty();
  app_.store.RepairDataSet();
  // The view of a data set that could not be read showed nothing of it; now it can.
  if (wasUnreadable) {
    CountTrash();
    DataSQLSet();
    ReadTitleAndRow();
  }
}

}  // namespace tesma

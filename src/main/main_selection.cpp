// TForm1: check marks, the internal entry clipboard (copy, cut, paste), deletion to the trash, and the
// current cell's text copied or opened.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

#include "alarms/alarm_list.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "entry/select_form.h"
#include "main/mainPF.h"
#include "main/main_grid_model.h"
#include "speech/modal.h"
#include "speech/window_conventions.h"
#include "store/entry_record.h"

namespace tesma {

int TForm1::MarkedCount() const { return viewList_.MarkedCount(); }

void TForm1::Check_con() {
  if (ViewCount() == 0) return;
  const int index = CurrentRow() - 1;
  const bool marked = !viewList_.Marked(index);
  viewList_.SetMarked(index, marked);
  model_->NumbersChanged();
  Check_countCon();
  Announce(marked ? "ﾁｪｯｸ" : "ﾁｪｯｸ ﾅｼ");
}

void TForm1::Check_countCon() {
  const int marked = MarkedCount();
  const int n = ViewCount();
  for (const char* name : {"searthen1", "searthen2", "searthen4", "searthen6", "file5"})
    SetItemEnabled(name, marked >= 1);
  SetItemEnabled("searthen3", !app_.session.copyBuffer.empty());
  SetItemEnabled("searthen5", marked < n && n > 0);
}

void TForm1::AllHyoji_Chk_Con(bool mark) {
  viewList_.MarkAll(mark);
  model_->NumbersChanged();
  Check_countCon();
  SetItemEnabled("searthen5", !mark && ViewCount() > 0);
  SetItemEnabled("searthen6", mark && ViewCount() > 0);
  Announce(mark ? "すべて選択" : "全行選択解除");
}

bool TForm1::SeratCopyCon() {
  std::vector<ItiranType>& buffer = app_.session.copyBuffer;
  try {
    // The marked rows need not have been on screen: they are read from the store now.
    buffer = viewList_.MarkedEntries();
  } catch (const TesmaError& e) {
    // What was copied before stays the one to paste.
    app_.store.ReportDatabaseError(e.what());
    return false;
  }
  SetItemEnabled("searthen3", !buffer.empty());
  Announce(std::to_string(buffer.size()) + "件のコピー");
  return true;
}

void TForm1::SeratCutCon() {
  const std::string question = "選択された " + std::to_string(MarkedCount()) + "件のデータを 切り取りますか";
  if (!app_.dialogs.YesNo(question, "切り取り確認")) {
    GridYmiage("", CurrentRow(), 0);
    return;
  }
  std::vector<ItiranType> before = app_.session.copyBuffer;
  if (!SeratCopyCon()) {
    // Nothing may be deleted that could not be copied.
    GridYmiage("", CurrentRow(), 0);
    return;
  }
  if (!SeratDelCon(false)) {
    // Nothing was cut: what was copied before stays the one to paste.
    app_.session.copyBuffer = std::move(before);
    Check_countCon();
    return;
  }
  Announce(std::to_string(app_.session.copyBuffer.size()) + "件の データを切り取りました");
  Check_countCon();
}

bool TForm1::SeratDelCon(bool confirm) {
  if (confirm) {
    // The two lines of the question; a line feed is what breaks a line in this platform's boxes.
    const std::string question = "選択された " + std::to_string(MarkedCount()) +
                                 "件のデータを 削除しますか\n※削除されたデータは　ゴミ箱に入ります";
    if (!app_.dialogs.YesNo(question, "削除確認")) {
      GridYmiage("", CurrentRow(), 0);
      return false;
    }
  }
  DataModule& store = app_.store;
  const std::string& dataName = store.CurrentDataName();
  const auto alarmFile = store.DataFolder() / kAlarmFile;
  int deleted = 0;
  std::vector<std::int32_t> withAlarm;
  try {
    // One transaction: the marked entries go to the trash together or not at all, and the first
    // failure ends the loop with one message.
    Transaction transaction(store.M1db());
    for (std::int32_t idNo : viewList_.MarkedIds()) {
      if (HasActiveEntryAlarm(app_.session.alarmList, idNo, dataName)) withAlarm.push_back(idNo);
      deleted += store.M1db().Execute("UPDATE YoteiTable SET DelChk=1 WHERE idNo=?", {Value(idNo)});
    }
    transaction.Commit();
  } catch (const TesmaError& e) {
    store.ReportDatabaseError(e.what());
    DataSQLSet();
    GridYmiage("", CurrentRow(), 0);
    return false;
  }
  // The alarms go once the entries are in the trash, so a failed commit leaves both as they were.
  for (std::int32_t idNo : withAlarm) {
    RemoveEntryAlarmLine(idNo, alarmFile);
    DeactivateEntryAlarm(app_.session.alarmList, idNo, dataName);
  }
  DataSQLSet();
  SetItemEnabled("file4", true);
  GridYmiage(std::to_string(deleted) + "件の　削除 " + CaptionHyojiStr(), CurrentRow(), 0);
  return true;
}

void TForm1::SeratPasteCon() {
  const std::vector<ItiranType>& buffer = app_.session.copyBuffer;
  if (buffer.empty()) return;
  MainKeysOff off(app_);
  std::int32_t target = viewRange_.first;
  std::string question;
  const std::string count = std::to_string(buffer.size());
  if (viewKind_ == kDayView || viewKind_ < 1 || viewKind_ > 4) {
    question = count + "件のデータを貼り付けますか";
  } else {
    app_.speech.VoiceStop();
    const std::string chosen =
        OpenWindow<TSELECTF>(
            app_,
            {.mode = "データコピー", .given = std::to_string(viewRange_.first) + "," + std::to_string(viewRange_.last)},
            this)
            .text;
    if (chosen.empty() || !IsAllDigits(chosen)) return;
    target = ToInt(chosen);
    question = count + "件のデータを" + LongDateText(target) + "に貼り付けますか";
  }
  std::string lead;
  if (app_.dialogs.YesNo(question)) {
    DataModule& store = app_.store;
    try {
      Transaction transaction(store.M1db());
      ScopedTable table(store.Table(), kYoteiTable);
      for (const ItiranType& e : buffer) {
        // A pasted entry is a new row on the target day.
        ItiranType copy = e;
        copy.idNo = 0;
        copy.timeline = target;
        PostEntry(*table, copy);
      }
      transaction.Commit();
      lead = count + "件の　貼り付け ";
    } catch (const TesmaError& e) {
      // The transaction has rolled back: nothing of the paste is stored.
      store.ReportDatabaseError(e.what());
    }
    DataSQLSet();
    Check_countCon();
  }
  GridYmiage(lead + CaptionHyojiStr(), CurrentRow(), 0);
}

void TForm1::CellCopy() {
  QGuiApplication::clipboard()->setText(QString::fromStdString(RawCellText(CurrentColumn(), CurrentRow())));
  Announce("セルコピー");
}

void TForm1::OpenItem() {
  app_.shell.Open(RawCellText(CurrentColumn(), CurrentRow()));
  ReadTitleAndRow();
}

void TForm1::SeartHensyuCon(int tag) {
  switch (tag) {
    case 1:
      return SeratCutCon();
    case 2:
      SeratCopyCon();
      return;
    case 3:
      return SeratPasteCon();
    case 4:
      SeratDelCon(true);
      return;
    case 5:
      return AllHyoji_Chk_Con(true);
    case 6:
      return AllHyoji_Chk_Con(false);
    case 7:
      return CellCopy();
    case 8:
      return OpenItem();
    default:
      return;
  }
}

}  // namespace tesma

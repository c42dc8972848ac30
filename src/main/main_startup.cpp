// TForm1: the start-up sequence, run once when the main window first shows.

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <filesystem>

#include "calendars/my_calendar.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "entry/external_editor.h"
#include "entry/input_form.h"
#include "help/todays_schedule.h"
#include "main/mainPF.h"
#include "main/main_menu.h"
#include "main/sinki_data_sakusei_form.h"
#include "speech/display_scheme.h"
#include "speech/modal.h"
#include "speech/window_conventions.h"
#include "store/engine.h"

namespace tesma {

int TForm1::NumberSetting(const char* section, const char* key, const char* defaultValue) const {
  std::string text = ReadSetting(app_.paths.HasetIni(), section, key, defaultValue);
  try {
    return ToInt(text);
  } catch (const TesmaError&) {
    // One hand-edited value must not stop the start: the default stands in for it, and the user is told.
    app_.dialogs.Message(NotANumberMessage(app_.paths.HasetIni(), section, key, text, defaultValue));
    return ToInt(defaultValue);
  }
}

namespace {

// A folder made outside the program may have a name that Haset.ini cannot hold: one that can be
// remembered comes first, and such a folder is opened only when there is nothing else.
std::string FirstDataSetToOpen(const std::vector<std::string>& list) {
  for (const std::string& name : list) {
    if (CanCp932Hold(name) && Cp932RoundTrip(name) == name) return name;
  }
  return list.empty() ? std::string() : list.front();
}

}  // namespace

void TForm1::WriteDefault(const std::filesystem::path& file, const SettingKey& key, const std::string& value) {
  try {
    WriteSetting(file, key, value);
  } catch (const TesmaError& e) {
    // The value is used for this run all the same; only remembering it failed.
    app_.dialogs.Message(std::string(e.what()) + "\r\n[" + key.section + "] " + key.key +
                         " を保存できませんでしたが、" + value + " で続けます");
  }
}

void TForm1::StartUp() {
  try {
    if (!StartUpSteps()) close();
  } catch (const std::exception& e) {
    // A preference that is no number stops the sequence; the window stays without a data set.
    app_.dialogs.Message(e.what());
  }
}

bool TForm1::StartUpSteps() {
  Session& s = app_.session;
  const Paths& paths = app_.paths;
  DataModule& store = app_.store;
  const std::filesystem::path haset = paths.HasetIni();

  // Speech first, so that every message box of the sequence is heard (the first-run question too).
  app_.speech.VoiceInit();

  LocalDateTime now = ToLocal(app_.clock.Now());
  s.today = now.year * 10000 + now.month * 100 + now.day;

  EnsureWritableFolder(paths.TempFolder());

  app_.shared.display.colorScheme =
      NumberSetting(haset::kColorScheme.section, haset::kColorScheme.key, haset::kColorScheme.defaultValue);
  HyojiColorSetCon();

  std::string name = ReadSetting(haset, haset::kCurrentDataName);
  if (name.empty() || !std::filesystem::is_directory(paths.DataFolder(name))) {
    name = FirstDataSetToOpen(store.DataSetList());
    if (!name.empty()) WriteDefault(haset, haset::kCurrentDataName, name);
  }
  store.SetCurrentDataName(name);

  if (!store.LoadDefinitions()) {
    app_.dialogs.Message("定義ファイルがありません");
    return false;
  }

  if (name.empty()) {
    if (!app_.dialogs.YesNo("データファイルがありませんので新規に作成しますか", "データ作成の確認")) return false;
    if (OpenWindow<TSinkiDataSakuseiF>(app_, {}, false, this).Empty()) return false;
    name = store.CurrentDataName();
    WriteSetting(haset, haset::kCurrentDataName, name);
  }

  try {
    s.myCalendar = MyCalendarLoad(paths.File(kMyCalendarFile));
  } catch (const TesmaError& e) {
    // A hand-edited file that cannot be read must not keep the program from starting.
    s.myCalendar.clear();
    app_.dialogs.Message(e.what());
  }
  try {
    EditerSetReadCon(app_);
  } catch (const TesmaError& e) {
    // A hand-edited editor list must not keep the program from starting; memos then have no editor.
    app_.dialogs.Message(e.what());
  }

  viewKind_ = NumberSetting(haset::kViewKind.section, haset::kViewKind.key, haset::kViewKind.defaultValue);
  if (viewKind_ > 4) viewKind_ = 1;
  MenuCheckCon("hyoji", viewKind_);
  weekStartDay_ =
      NumberSetting(haset::kWeekStartDay.section, haset::kWeekStartDay.key, haset::kWeekStartDay.defaultValue);
  MenuCheckCon("week", weekStartDay_);
  s.firstStartMessage = ReadSetting(haset, haset::kFirstStartMessage) == "する";
  MenuCheckCon("FMsg", s.firstStartMessage ? 1 : 2);
  app_.shared.display.zoomLevel =
      NumberSetting(haset::kZoomLevel.section, haset::kZoomLevel.key, haset::kZoomLevel.defaultValue);
  MenuCheckCon("kakudai", app_.shared.display.zoomLevel);
  s.autoBackupOn = ReadSetting(haset, haset::kAutoBackup) == "する";
  s.simpleReading = ReadSetting(haset, haset::kSimpleReading) == "する";
  MenuCheckCon("SyosaiYomi", s.simpleReading ? 1 : 2);
  s.myCalendarInTitle = ReadSetting(haset, haset::kMyCalendarInTitle) == "する";
  MenuCheckCon("mycalender", s.myCalendarInTitle ? 1 : 2);
  const std::string screenReader = ReadSetting(haset, haset::kScreenReader);
  MenuCheckCon("ScreenReader", screenReader == "する" ? 2 : screenReader == "しない" ? 3 : 1);

  // Another program holding the data set's files (a copy, a backup tool) makes the engine wait and then
  // give up: the user is told and tries again once it has let go, or ends the program. The password is
  // read here too, so that nothing of the data set can be shown without it having been asked.
  bool passwordSet = false;
  for (;;) {
    try {
      store.OpenDataSetDatabase();
      store.CreateTablesIfMissing();
      store.MigrateDataSet();
      store.LoadChoiceLists();
      passwordSet = store.LoadStartupPassword(name);
      break;
    } catch (const TesmaError& e) {
      if (!MeansLocked(e.what())) throw;
      if (!app_.dialogs.YesNo(std::string(e.what()) + "\r\nもう一度試しますか", "確認")) return false;
    }
  }

  sortKeys_ = ReadSetting(VerIniOf(store.DataFolder()), ver::kSortKeys);
  SortStrChkCon();
  SortMenuADD();

  GridSet();
  SetChoiceListTitles();
  DataSelectMemuAdd();

  CountTrash();
  SetInfo2Caption();
  HyojiYosik();

  if (passwordSet && OpenWindow<TInputF>(app_, {.mode = kPasswordMode}, this).Empty()) {
    return false;
  }

  s.readingEnabled = true;

  std::string exportBase = ReadSetting(haset, haset::kExportFolder);
  if (exportBase.empty()) {
    exportBase = Paths::DocumentsFolder().string();
    WriteDefault(haset, haset::kExportFolder, exportBase);
  }
  if (exportBase.back() != '/') exportBase += '/';
  s.exportFolder = exportBase + "TESMA2TEXT/";

  if (hooks_.showTodaysSchedule &&
      TodaysScheduleDue(s.firstStartMessage, ReadSetting(haset, haset::kFirstStartDate), s.today)) {
    hooks_.showTodaysSchedule();
    WriteDefault(haset, haset::kFirstStartDate, std::to_string(s.today));
  }

  const std::filesystem::path verIni = VerIniOf(store.DataFolder());
  std::string yearStart = ReadSetting(verIni, ver::kYearStartMonth);
  try {
    yearStartMonth_ = ToInt(yearStart);
  } catch (const TesmaError&) {
    // As with the preferences above: the default stands in, and the user is told.
    app_.dialogs.Message(verIni.string() + " [" + ver::kYearStartMonth.section + "] " + ver::kYearStartMonth.key +
                         " の値 '" + yearStart + "' は整数ではありませんので既定値 " +
                         ver::kYearStartMonth.defaultValue + " を使います");
    yearStartMonth_ = ToInt(ver::kYearStartMonth.defaultValue);
  }
  MenuCheckCon("SyukeiTuki", yearStartMonth_);

  viewRange_ = PeriodStart(viewKind_, s.today, weekStartDay_, yearStartMonth_);
  if (hooks_.loadAlarms) hooks_.loadAlarms();
  DataSQLSet();
  GridSizeSet();
  ReadTitleAndRow();

  app_.shared.noGeometryStore = !std::filesystem::exists(paths.FormIni());
  ApplyColumnWidths();

  // Files the update functions leave behind.
  std::error_code ec;
  std::filesystem::remove(paths.File("tsm2arc.cab"), ec);
  std::filesystem::remove(paths.File("Set.ini"), ec);

  app_.shared.imeComposing = false;
  s.mainKeysActive = true;
  ready_ = true;
  grid1_->setFocus(Qt::OtherFocusReason);
  return true;
}

void TForm1::SetInfo2Caption() { SetCaption("info2", CurrentDataCaption(app_.store.DataFolder())); }

void TForm1::CountTrash() { SetItemEnabled("file4", app_.store.AnyRow("SELECT 1 FROM YoteiTable WHERE DelChk=1")); }

void TForm1::SetChoiceListTitles() {
  for (int n = 1; n <= 3; ++n) SetCaption("select_" + std::to_string(n), app_.store.ChoiceListTitle(n));
}

}  // namespace tesma

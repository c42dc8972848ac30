#pragma once

// TForm1, the main window: the entries of one day, week, month or year of the current data set in a
// grid, the memo of the current entry below it, and every operation of the program in its menus.

#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "main/view_list.h"
#include "main/view_logic.h"
#include "store/definitions.h"

class QAction;
class QActionGroup;
class QKeyEvent;
class QMenu;
class QPlainTextEdit;
class QTableView;

namespace tesma {

struct AppContext;
struct SettingKey;
class MainGridModel;
class MenuHost;
class WindowConventions;
struct MenuItemSpec;

// Work that belongs to modules the main window calls at fixed points of its life. A module that is not
// part of the program yet leaves its hook empty, and the step does nothing.
struct MainWindowHooks {
  std::function<void()> readEditorSettings;  // start-up: the external editors
  std::function<void()> showTodaysSchedule;  // start-up: today's schedule of every data set
  std::function<void()> loadAlarms;          // start-up and after a data set change
  std::function<void()> autoBackup;          // shutdown, when automatic backup is on
};

class TForm1 final : public QMainWindow {
 public:
  static constexpr const char* kReleaseDateText = " 2012年1月11日";

  TForm1(AppContext& app, MainWindowHooks hooks = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- state, for the window's own modules and for tests ----
  AppContext& App() const { return app_; }
  MainWindowHooks& Hooks() { return hooks_; }
  WindowConventions& Conventions() const { return *conventions_; }
  QTableView* Grid() const { return grid1_; }
  QPlainTextEdit* MemoPane() const { return memo1_; }
  QAction* Action(const std::string& name) const;
  QMenu* Menu(const std::string& name) const;
  bool Started() const { return started_; }
  bool Ready() const { return ready_; }

  int ViewKind() const { return viewKind_; }
  const ViewRange& Range() const { return viewRange_; }
  int WeekStartDay() const { return weekStartDay_; }
  int YearStartMonth() const { return yearStartMonth_; }
  int ZoomLevel() const;
  const std::string& SortKeys() const { return sortKeys_; }
  // The shown entries, each read from the store when it is asked for.
  ViewEntryList ViewEntries() const { return ViewEntryList(viewList_); }
  int ViewCount() const { return viewList_.Count(); }
  // The idNo of row r (1-based); 0 outside the rows.
  std::int32_t EntryId(int row) const { return row >= 1 && row <= ViewCount() ? viewList_.IdAt(row - 1) : 0; }
  std::vector<std::int32_t> MarkedIds() const { return viewList_.MarkedIds(); }
  const DefinitionTable& ColumnList() const { return columnList_; }
  const std::string& ColumnKeys() const { return columnKeys_; }
  // The grid's current cell: row from 1 as the program counts it (row 0 is the header), column from 0.
  int CurrentRow() const;
  int CurrentColumn() const;

  // ---- start-up and shutdown ----
  void StartUp();

  // ---- views and grid ----
  void DataSQLSet();
  void DataSet();
  void GridHyoji();
  void GridSet();
  void HyojiYosik();
  std::string CaptionHyojiStr() const;
  std::string CellStr(int column, int row) const;
  std::string MyCalendarText() const;
  void GridSizeSet();
  // After the definitions were registered: definitions, choice lists and their titles, the sort
  // menus, the grid's columns and widths, and the view.
  void DefinitionsChanged();
  void ARarmHyojiCon();
  void Grid1EndColumnSize();
  // The number cell text of row r (1-based): r, "C" when checked, "A" with an active alarm.
  std::string NumberCellText(int row) const;
  std::string HeaderText(int column) const;
  std::string RawCellText(int column, int row) const;

  // ---- navigation and reading ----
  void GridYmiage(const std::string& leadIn, int row, int column);
  void ReadTitleAndRow(const std::string& leadIn = {});
  void PageUpDownHizukeIdo(int direction, bool large);
  void Touroku_Hizuke_Move(int direction);
  // The modes of HizukeJunpCon, as the hizukehen items' Tags.
  static constexpr int kJumpByDays = 1;
  static constexpr int kJumpToDate = 2;
  static constexpr int kJumpToToday = 3;
  void HizukeJunpCon(int mode);
  void ControlEnter(QWidget* control);

  // ---- display preferences ----
  void HyuojiClick(int tag);
  void HyojiHenCon();
  void WeekClick(int tag);
  void SyukeiTukiClick(int tag);
  void ColorClick(int tag);
  void HyojiColorSetCon();
  void KakudaiClick(int tag);
  void KakuDaiHenkoCon();
  void SyosaiYomiClick(int tag);
  void ScreenReaderClick(int tag);
  void FirstMsgClick(int tag);
  void MenuCheckCon(const std::string& prefix, int value);
  void mycalenderChkClick(int tag);
  void CalenderClick(int tag);

  // ---- sorting ----
  void SortStrChkCon();
  void SortMenuADD();
  void SubSortMenuADD();
  void SortClick(int tag);
  void SortSet(int position);
  void SubSortClick(int tag);
  // The fields the sort menus offer: every definition but the last.
  std::vector<std::string> SortableFields() const;

  // ---- marks, entry clipboard, deletion ----
  int MarkedCount() const;
  void Check_con();
  void Check_countCon();
  void AllHyoji_Chk_Con(bool mark);
  // False when nothing was copied (the store refused; the user has been told).
  bool SeratCopyCon();
  void SeratCutCon();
  // False when nothing was deleted (declined, or the store refused; the user has been told).
  bool SeratDelCon(bool confirm);
  void SeratPasteCon();
  void CellCopy();
  void OpenItem();
  void SeartHensyuCon(int tag);

  // ---- the entry window and the word list ----
  // The Tags of EntryCon (and of HensyuCon for the entry items).
  static constexpr int kAddTag = 1;
  static constexpr int kCorrectTag = 2;
  static constexpr int kViewTag = 3;
  void EntryCon(int tag);
  void TangoCon();

  // ---- external editors ----
  // kViewMemo shows the current entry's memo in the active editor, kEditMemo edits and stores it.
  static constexpr int kViewMemo = 1;
  static constexpr int kEditMemo = 2;
  void EditMemoCon(int mode);
  void EditerSetCon();

  // ---- data sets ----
  // The Tag of the new data set item; the entry Tags go on to EntryCon.
  static constexpr int kNewDataSetTag = 6;
  void HensyuCon(int tag);
  void DataSelectMemuAdd();
  void DataSelectClick(int tag);
  void D1Click();
  void menteClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void AddMenuItem(const MenuItemSpec& item);
  // Removes the items a menu was given at run time (data sets, sort fields).
  void ClearMenu(QMenu& menu);
  // The one-of-n group of the items named prefix + n.
  QActionGroup* CheckGroup(const std::string& prefix);
  // The main window's own items; the items of a registered owner go to its handler (main/menu_owners.h).
  void OnMenu(const MenuItemSpec& item);
  bool OwnerBuilt(const std::string& owner) const;
  void SetItemEnabled(const std::string& name, bool on);
  void SetItemVisible(const std::string& name, bool on);
  bool ItemEnabled(const std::string& name) const;
  void SetCaption(const std::string& name, const std::string& caption);
  bool KeyDown(QWidget* control, QKeyEvent* key);
  bool PageKey(QKeyEvent* key);
  void Guard(const std::function<void()>& work);
  void Announce(const std::string& text);
  void SetCurrentCell(int row, int column);
  void ApplyColumnWidths();
  void MemoShowRow(int row);
  void UpdateUrlItem();
  // The start-up steps after the data set is known.
  bool StartUpSteps();
  void SetInfo2Caption();
  void ViewListSetUp();
  void CountTrash();
  friend class MainMenuHost;
  void SetChoiceListTitles();
  int NumberSetting(const char* section, const char* key, const char* defaultValue) const;
  // Writes a value that start-up chose for itself; a failure is a warning and the value stands.
  void WriteDefault(const std::filesystem::path& file, const SettingKey& key, const std::string& value);

  AppContext& app_;
  MainWindowHooks hooks_;
  WindowConventions* conventions_ = nullptr;
  std::unique_ptr<MenuHost> menuHost_;
  QTableView* grid1_ = nullptr;
  MainGridModel* model_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
  std::map<std::string, QAction*> actions_;
  // The last GridSize.dat fault told, so that one fault is told once.
  std::string widthsProblem_;
  std::map<std::string, QMenu*> menus_;
  std::map<std::string, QActionGroup*> checkGroups_;
  QTimer widthTimer_;

  bool started_ = false;
  bool ready_ = false;
  bool applyingWidths_ = false;
  int viewKind_ = kDayView;
  int weekStartDay_ = 1;
  int yearStartMonth_ = 1;
  ViewRange viewRange_;
  std::string sortKeys_ = "timeline,time1";
  int sortPosition_ = 0;
  int currentDataIndex_ = 0;
  std::vector<std::string> dataSetList_;
  ViewList viewList_;
  DefinitionTable columnList_;
  std::string columnKeys_ = "no";
};

}  // namespace tesma

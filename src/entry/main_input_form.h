#pragma once

// TMainInputF, the entry window: one entry of YoteiTable added, corrected or viewed, in rows built
// from the field definitions flagged for input.
//
// What an opener does (the main window, the extraction result list):
//   before:  app.session.inputData := the entry (for a new one idNo 0 and timeline the day to add
//            it on, every other field empty or 0; for an existing one the whole row as stored);
//   open:    RunEntryWindow(app, parent, "追加" | "訂正" | "閲覧", hooks);
//   after:   true (ReturnText kChanged) when the entry was stored: the view is to be read again.
//            inputData then holds what was written, its idNo the stored row's. False (ReturnText
//            empty) when the window closed without storing. OpenMode is "訂正" when the user
//            switched from viewing to correcting.

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;

namespace tesma {

struct AppContext;
struct TeigiType;
class WindowBuilder;
class WindowConventions;
class WindowMenuBar;

struct EntryWindowHooks {
  // The external editor: gets the memo (lines ended by CR LF) and returns the text that came back,
  // nullopt when nothing did. readOnly: the memo is only shown, and nothing is taken back. Empty
  // while no editor is wired in; the editor's menu item and keys then do nothing.
  std::function<std::optional<std::string>(const std::string& memo, bool readOnly)> editMemo;
  // F1: the help viewer.
  std::function<void(QWidget* window)> openHelp;
};

class TMainInputF final : public QDialog {
 public:
  enum class RowKind { None, Edit, Memo, Combo };
  // The Tags of the menu items; HensyuCon takes the first two.
  static constexpr int kCorrectTag = 1;
  static constexpr int kRegisterTag = 2;
  static constexpr int kExitTag = 10;
  static constexpr int kEditorTag = 11;
  static constexpr int kOpenItemTag = 12;
  static constexpr int kBrowseTag = 13;
  static constexpr int kWordListTag = 14;

  // One built row (InputType).
  struct InputType {
    int controlIndex = 0;  // 1-based, counted separately for edits and for drop-down lists
    std::string fieldName;
    RowKind kind = RowKind::None;
    std::string caption;  // the definition's display caption, the row's label
    QLabel* label = nullptr;
    QWidget* control = nullptr;  // nullptr for a label-only row
  };

  // Takes the mode from OpenMode and the entry from InputData; ReturnText is emptied.
  TMainInputF(AppContext& app, QWidget* parent = nullptr, EntryWindowHooks hooks = {});
  ~TMainInputF() override;

  // ---- state, for the opener and for tests ----
  const std::string& Mode() const { return mode_; }
  const std::vector<InputType>& Rows() const { return rows_; }
  // The row of a field, nullptr when it has none.
  const InputType* RowOf(const std::string& fieldName) const;
  QLineEdit* EditOf(const std::string& fieldName) const;
  QComboBox* ComboOf(const std::string& fieldName) const;
  QPlainTextEdit* Memo() const { return memo_; }
  // 1-based; 1 when the window opens.
  int CurrentRow() const { return currentRow_; }
  bool Changed() const { return changed_; }
  bool HasMemo() const { return memo_ != nullptr; }
  // The items placed in choice list n's drop-down list (1..3), with their ids.
  std::vector<std::int32_t> OfferedIds(int listNumber) const;
  // A menu item by its name (teiseig, tourokug, Exit1, Cut1, Copy1, Paste1, All1, EditOpen1, Item1,
  // sansyog, tangog); "edit" and "file" give the menus' own items.
  QAction* Action(const std::string& name) const;
  WindowConventions& Conventions() const { return *conventions_; }

  // ---- operations ----
  // kCorrectTag: switch to "訂正"; kRegisterTag: validate, ask and store.
  void HensyuCon(int tag);
  // Copies the rows into InputData; false (after the message, with the focus on the row) when a time
  // is no time of day.
  bool InputChk();
  // Writes InputData to YoteiTable through the table cursor.
  void TourokuCon();
  // The enabled states of the edit operations for the current row.
  void UpdateEditItems();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Offered {
    std::int32_t id;
    std::string key;
  };
  void BuildMenus();
  void MenuClick(int tag);
  void ControlAdd();
  void AddRow(WindowBuilder& form, const TeigiType& definition, int& y);
  int RowWidth(const std::string& fieldName) const;
  // Fills a choice row; returns the position to select.
  int CombiSet(QComboBox* combo, int listNumber);
  void ControlLock(bool locked);
  void Stretch(int margin);
  void FormActivate();

  InputType* RowOfControl(const QObject* control);
  InputType* Current();
  bool IsView() const { return mode_ == "閲覧"; }
  std::string RowPart(const InputType& row) const;
  std::string FocusTextOf(const InputType& row) const;
  // What a row's entry does besides the announcement: CurrentRow, caption, menus.
  void ControlEnter(InputType& row);
  void SetRowMenus(const InputType& row);
  void FocusRow(InputType& row);
  void SetChanged();

  bool KeyDown(QWidget* control, QKeyEvent* key);
  bool EditKey(InputType& row, QKeyEvent* key);
  void EnterKey(InputType& row);
  void TimeEnter(InputType& row);
  void DateEnter(InputType& row);
  bool EscapeKey(InputType* row);
  void AccessKeySelect(InputType& row, const std::string& keyText);

  void MemoEditor(bool readOnly);
  void OpenUrl();
  void BrowseUrl();
  void TangoInsert();
  int CurrentYear() const;

  AppContext& app_;
  EntryWindowHooks hooks_;
  WindowConventions* conventions_;
  std::string mode_;
  WindowMenuBar* menus_ = nullptr;
  QAction* teiseig_ = nullptr;
  QAction* tourokug_ = nullptr;
  QAction* editMenu_ = nullptr;
  QAction* editOpen1_ = nullptr;
  QAction* item1_ = nullptr;
  QAction* sansyog_ = nullptr;
  QAction* tangog_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* rowsPanel_ = nullptr;
  std::vector<InputType> rows_;
  QPlainTextEdit* memo_ = nullptr;
  std::array<std::vector<Offered>, 3> offered_;
  int currentRow_ = 1;
  int editCount_ = 0;
  int comboCount_ = 0;
  bool activated_ = false;
  bool changed_ = false;
};

// Opens the entry window modally in mode for app.session.inputData and returns whether the entry
// was stored (see the top of this file).
bool RunEntryWindow(AppContext& app, QWidget* parent, const std::string& mode, EntryWindowHooks hooks = {});

}  // namespace tesma

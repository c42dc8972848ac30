#pragma once

// The conventions every window follows, attached as one helper: focus announcements through a
// deferred speech timer, caret and list reading on key release, a key hook that sees each key of each
// control before the control does, edit-operation words, F1, grid reading, the discard question on
// close, CP932-only text entry, colours and sizes, and the window's stored geometry.
//
// A window states its texts and its exceptions; its controls are declared through WindowBuilder
// (speech/window_builder.h), its menu bar through MenuBarBuilder (speech/menu_bar.h):
//   conventions_ = new WindowConventions(this, context);
//   conventions_->SetTitle("新規データ作成");
//   WindowBuilder form(*conventions_);
//   nameEdit_ = form.Edit({.caption = "データ名(&N)", .name = "Edit1"});
//   conventions_->SetEnterAction([this] { Create(); });
//   conventions_->SetOnOpened([this] { conventions_->SpeakLater(OpeningText()); });

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "speech/cp932_guard.h"
#include "speech/grid_reading.h"
#include "speech/input_method_reading.h"
#include "speech/window_context.h"

class QAbstractButton;
class QAbstractItemView;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTextEdit;

namespace tesma {

class Dialogs;
class FocusFrame;
class GeometryKeeper;

// Runs the work of a Qt entry point (slot, event handler, timer) so that no error crosses a Qt frame:
// an error is shown in a message box with its text, the user's operation is abandoned and the program
// goes on. Returns false when the work failed.
bool RunGuarded(Dialogs& dialogs, const std::function<void()>& work);

// CheckStateText: "ﾁｪｯｸ " or "ﾁｪｯｸ ﾅｼ ".
std::string CheckStateText(bool checked);

// Maximises window and gives it the screen's free area as its size, so that it fills the screen even
// where no window manager carries out the maximising.
void Maximise(QWidget& window);

// A caption as a name: "件名(&T)" gives "件名", "&Save" gives "Save", "&&" stands for "&".
std::string CaptionName(const std::string& caption);

class WindowConventions : public QObject {
 public:
  static constexpr int kSpeechDelayMs = 50;

  // Becomes a child of window. context.speech, context.dialogs and context.shared must outlive it.
  WindowConventions(QWidget* window, WindowContext context);
  ~WindowConventions() override;

  const WindowContext& Context() const { return context_; }
  QWidget* Window() const { return window_; }
  // RunGuarded with this window's message boxes.
  bool Guarded(const std::function<void()>& work) const { return RunGuarded(*context_.dialogs, work); }
  Speech& Voice() const { return *context_.speech; }
  SharedWindowState& Shared() const { return *context_.shared; }

  // Controls. caption is the label's caption as shown ("件名(&T)"): without its accelerator it
  // names the control and starts the focus text. phrase, when given, replaces the words in front of
  // the control's value: caption + "の　文字入力" (fields), + "の 選択 " (drop-down lists),
  // + "の　切り替え " (check boxes), + "の　確認" (buttons).
  void AddEdit(QLineEdit* edit, const std::string& caption, const std::string& phrase = {});
  // Tab leaves a memo, as it leaves every other control.
  void AddMemo(QPlainTextEdit* memo, const std::string& caption, const std::string& phrase = {});
  void AddMemo(QTextEdit* memo, const std::string& caption, const std::string& phrase = {});
  void AddCombo(QComboBox* combo, const std::string& caption, const std::string& phrase = {});
  // An empty caption takes the box's or button's own text. A check box also speaks when toggled.
  void AddCheck(QCheckBox* box, const std::string& caption = {}, const std::string& phrase = {});
  void AddButton(QAbstractButton* button, const std::string& caption = {}, const std::string& phrase = {});
  // A list whose current item is read on key release; phrase, when given, announces it on focus.
  void AddList(QAbstractItemView* list, const std::string& caption, const std::string& phrase = {});
  GridReading& AddGrid(QTableView* grid, const std::string& caption, GridOptions options = {});
  GridReading* GridOf(const QTableView* grid);
  // A field of numbers, times or dates: full-width digits, colon and slash, typed or committed by the
  // input method, reach it (and the window's own checks) in their ASCII forms.
  void TakeNumbers(QLineEdit* edit);
  // The focus text of a control worked out by the window at the moment of focus.
  void SetFocusText(QWidget* control, std::function<std::string()> text);
  // What the control announces when it takes the focus (empty for a control the window did not add).
  std::string FocusText(QWidget* control) const;

  // Speech. SpeakLater keeps the newest text of a burst and speaks it once, kSpeechDelayMs after
  // the first request of the burst, after stopping what is being spoken.
  void SpeakLater(const std::string& text);
  const std::string& PendingSpeech() const { return pendingSpeech_; }
  // Put in front of the first announcement after the window opens (include its trailing blank).
  void SetFirstPrefix(const std::string& prefix) { firstPrefix_ = prefix; }
  // The window's caption, which is also said once in front of its first announcement.
  void SetTitle(const std::string& title);
  // Runs once, when the window is first activated (after current speech was stopped for FocusOnOpen
  // and before the focused control announces itself): what the window says or does on opening.
  void SetOnOpened(std::function<void()> opened) { onOpened_ = std::move(opened); }
  // SpeakLater with the first-announcement prefix, which is used up once it has been spoken.
  void Announce(const std::string& text);
  // The focus text of the focused control, announced.
  void AnnounceFocus();
  // The control that takes the focus when the window opens; current speech is stopped then.
  void FocusOnOpen(QWidget* control);
  // Whether each activation of the window (also on return from a window it opened) announces the
  // focused control; on by default.
  void SetAnnounceOnActivation(bool on) { announceOnActivation_ = on; }

  // Keys. The handler sees every key press of every control of the window before the control does;
  // returning true keeps the key from the control and from the standard handling below. The menu bar
  // and its menus keep their own keys: the handler, Enter and Escape leave them alone.
  using KeyHandler = std::function<bool(QWidget* control, QKeyEvent* key)>;
  void SetKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
  // Enter outside a memo runs the window's OK action.
  void SetEnterAction(std::function<void()> action) { enterAction_ = std::move(action); }
  // Escape closes the window unless this is switched off.
  void SetEscapeCloses(bool on) { escapeCloses_ = on; }

  // Closing. With unsaved() true, a close that was not confirmed asks subject +
  // "を登録せずにデータ表に戻りますか" (title "破棄確認"); No keeps the window open. A close that was
  // not confirmed leaves ReturnText empty.
  void SetDiscardQuestion(const std::string& subject, std::function<bool()> unsaved);
  // The OK path: ReturnText := returnText, the window is confirmed and closes.
  void CloseConfirmed(const std::string& returnText);
  void Confirm() { confirmed_ = true; }
  bool Confirmed() const { return confirmed_; }

  // Size and position stored in Form.ini under windowKey, restored when the window first shows
  // and recorded on every resize after that.
  void KeepGeometry(const std::string& windowKey);
  // Column widths stored in GridSize.dat per zoom level, applied when the window first shows and
  // recorded when the user has resized a column.
  void KeepColumnWidths(QTableView* grid, const std::string& blockKey, const std::string& columnKeys);
  // The colours and sizes on one control (the window's controls get them when it first shows).
  void ApplyDisplay(QWidget* control) const;
  // The colour scheme on the window as a whole, its menus and its focus frame, again after the
  // scheme has changed (the window does it itself when it first shows).
  void ApplyWindowScheme();
  const FocusFrame& Focus() const { return *focusFrame_; }
  // RowHeight at the current zoom level, for one-line controls.
  int RowHeight() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Kind { Edit, Memo, Combo, Check, Button, List, Grid };
  struct Control {
    Kind kind;
    std::string phrase;
    std::function<std::string()> text;
    std::unique_ptr<GridReading> grid;
  };
  struct ColumnStore {
    QTableView* grid;
    std::string blockKey;
    std::string columnKeys;
    bool resized = false;
  };

  Control& Add(QWidget* control, Kind kind, const std::string& caption, const std::string& phrase);
  void Watch(QObject* object);
  // The control a widget belongs to: a drop-down's line edit and its open list belong to it.
  QWidget* Owner(QObject* object) const;
  Control* Find(QObject* object);
  const Control* Find(QObject* object) const;
  bool Filter(QObject* watched, QEvent* event);
  bool KeyPress(QWidget* control, QKeyEvent* key);
  void KeyRelease(QWidget* control, QKeyEvent* key);
  bool CloseRequested(QCloseEvent* event);
  void FirstShow();
  // A control the window did not add: the key hook and CP932-only entry still apply.
  void Adopt(QWidget* widget);
  // focusMove: the control has just taken the focus (not asked for by the window).
  void FocusAnnouncement(QWidget* control, bool focusMove);
  void RestoreGeometry();
  void RecordGeometry();
  void RestoreColumnWidths(ColumnStore& store);
  void RecordColumnWidths(const ColumnStore& store);
  void Fire();

  QWidget* window_;
  WindowContext context_;
  Cp932Guard guard_;
  QTimer speechTimer_;
  std::string pendingSpeech_;
  std::string firstPrefix_;
  bool pendingHasPrefix_ = false;
  std::unordered_map<const QObject*, Control> controls_;
  std::unordered_map<const QObject*, QWidget*> popupOwners_;  // a drop-down's list → the drop-down
  std::unordered_set<const QObject*> guarded_;                // text controls that take only CP932
  std::unordered_set<const QObject*> numberFields_;
  InputMethodReading inputMethod_;
  KeyHandler keyHandler_;
  std::function<void()> enterAction_;
  std::function<void()> onOpened_;
  bool escapeCloses_ = true;
  bool announceOnActivation_ = true;
  QWidget* focusOnOpen_ = nullptr;
  std::string discardSubject_;
  std::function<bool()> unsaved_;
  bool confirmed_ = false;
  bool shown_ = false;
  bool activated_ = false;
  bool opened_ = false;
  bool geometryErrorShown_ = false;
  std::unique_ptr<GeometryKeeper> geometry_;
  std::vector<ColumnStore> columnStores_;
  FocusFrame* focusFrame_;
};

}  // namespace tesma

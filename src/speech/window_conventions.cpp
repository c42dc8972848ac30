#include "speech/window_conventions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTextEdit>

#include "common/dialogs.h"
#include "common/geometry.h"
#include "common/text.h"
#include "speech/caret_reading.h"
#include "speech/deferred_speech.h"
#include "speech/display_scheme.h"
#include "speech/focus_frame.h"
#include "speech/number_entry.h"
#include "speech/speech.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

bool IsArrow(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

WindowRect RectOf(const QRect& r) { return {r.y(), r.x(), r.width(), r.height()}; }

std::string CurrentItemText(const QAbstractItemView& list) {
  return list.currentIndex().data(Qt::DisplayRole).toString().toStdString();
}

bool IsTextControl(const QWidget* widget) {
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
      qobject_cast<const QTextEdit*>(widget)) {
    return true;
  }
  auto* combo = qobject_cast<const QComboBox*>(widget);
  return combo && combo->isEditable();
}

// A read-only field lets an input method's text fall.
bool IsReadOnlyText(const QWidget* widget) {
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) widget = combo->lineEdit();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->isReadOnly();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) return memo->isReadOnly();
  if (auto* rich = qobject_cast<const QTextEdit*>(widget)) return rich->isReadOnly();
  return true;
}

}  // namespace

bool RunGuarded(Dialogs& dialogs, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    dialogs.Message(error.what());
  }
  return false;
}

std::string CheckStateText(bool checked) { return checked ? "ﾁｪｯｸ " : "ﾁｪｯｸ ﾅｼ "; }

void Maximise(QWidget& window) {
  if (QScreen* screen = window.screen()) window.setGeometry(screen->availableGeometry());
  window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

std::string CaptionName(const std::string& caption) {
  std::string name;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    char c = caption[i];
    // "(&T)": the accelerator in brackets after a Japanese caption goes entirely.
    if (c == '(' && i + 3 < caption.size() && caption[i + 1] == '&' && caption[i + 3] == ')' &&
        static_cast<unsigned char>(caption[i + 2]) < 0x80) {
      i += 3;
      continue;
    }
    if (c == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        name += '&';
        ++i;
      }
      continue;
    }
    name += c;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

WindowConventions::WindowConventions(QWidget* window, WindowContext context)
    : QObject(window), window_(window), context_(std::move(context)), guard_([this] { SpeakLater(kRefusedCharText); }) {
  speechTimer_.setSingleShot(true);
  speechTimer_.setInterval(kSpeechDelayMs);
  connect(&speechTimer_, &QTimer::timeout, this, &WindowConventions::Fire);
  Watch(window);
  focusFrame_ = new FocusFrame(window);
}

WindowConventions::~WindowConventions() = default;

// ---- controls ----

void WindowConventions::Watch(QObject* object) { object->installEventFilter(this); }

WindowConventions::Control& WindowConventions::Add(QWidget* control, Kind kind, const std::string& caption,
                                                   const std::string& phrase) {
  std::string name = CaptionName(caption);
  if (!name.empty()) control->setAccessibleName(Q(name));
  Control& entry = controls_[control];
  entry.kind = kind;
  entry.phrase = phrase;
  if (IsTextControl(control) && guarded_.insert(control).second) {
    guard_.Attach(control, false);
    if (auto* combo = qobject_cast<QComboBox*>(control)) guarded_.insert(combo->lineEdit());
  }
  Watch(control);
  connect(control, &QObject::destroyed, this, [this](QObject* gone) {
    controls_.erase(gone);
    guarded_.erase(gone);
  });
  if (shown_) ApplyDisplay(control);
  return entry;
}

void WindowConventions::TakeNumbers(QLineEdit* edit) {
  if (!numberFields_.insert(edit).second) return;
  connect(edit, &QObject::destroyed, this, [this](QObject* gone) { numberFields_.erase(gone); });
}

void WindowConventions::AddEdit(QLineEdit* edit, const std::string& caption, const std::string& phrase) {
  Add(edit, Kind::Edit, caption, phrase.empty() ? CaptionName(caption) + "の　文字入力" : phrase);
}

void WindowConventions::AddMemo(QPlainTextEdit* memo, const std::string& caption, const std::string& phrase) {
  memo->setTabChangesFocus(true);
  Add(memo, Kind::Memo, caption, phrase.empty() ? CaptionName(caption) + "の　文字入力" : phrase);
}

void WindowConventions::AddMemo(QTextEdit* memo, const std::string& caption, const std::string& phrase) {
  memo->setTabChangesFocus(true);
  Add(memo, Kind::Memo, caption, phrase.empty() ? CaptionName(caption) + "の　文字入力" : phrase);
}

void WindowConventions::AddCombo(QComboBox* combo, const std::string& caption, const std::string& phrase) {
  Add(combo, Kind::Combo, caption, phrase.empty() ? CaptionName(caption) + "の 選択 " : phrase);
  // The open list is a window of its own; its keys go to its view.
  if (QAbstractItemView* view = combo->view()) {
    popupOwners_[view] = combo;
    Watch(view);
  }
}

void WindowConventions::AddCheck(QCheckBox* box, const std::string& caption, const std::string& phrase) {
  std::string shown = caption.empty() ? box->text().toStdString() : caption;
  Add(box, Kind::Check, shown, phrase.empty() ? CaptionName(shown) + "の　切り替え " : phrase);
  connect(box, &QAbstractButton::clicked, this, [this, box] { Guarded([&] { SpeakLater(FocusText(box)); }); });
}

void WindowConventions::AddButton(QAbstractButton* button, const std::string& caption, const std::string& phrase) {
  std::string shown = caption.empty() ? button->text().toStdString() : caption;
  Add(button, Kind::Button, shown, phrase.empty() ? CaptionName(shown) + "の　確認" : phrase);
}

void WindowConventions::AddList(QAbstractItemView* list, const std::string& caption, const std::string& phrase) {
  Add(list, Kind::List, caption, phrase);
}

GridReading& WindowConventions::AddGrid(QTableView* grid, const std::string& caption, GridOptions options) {
  // Tab leaves a grid for the next control, as in every other control; moving between cells is the
  // arrows' work, which the grid reading speaks. Row numbers are a column of the window's own where it
  // has them, never the table's header.
  grid->setTabKeyNavigation(false);
  grid->verticalHeader()->hide();
  Control& entry = Add(grid, Kind::Grid, caption, {});
  entry.grid = std::make_unique<GridReading>(grid, std::move(options));
  return *entry.grid;
}

GridReading* WindowConventions::GridOf(const QTableView* grid) {
  Control* entry = Find(const_cast<QTableView*>(grid));
  return entry ? entry->grid.get() : nullptr;
}

void WindowConventions::SetFocusText(QWidget* control, std::function<std::string()> text) {
  if (Control* entry = Find(control)) entry->text = std::move(text);
}

QWidget* WindowConventions::Owner(QObject* object) const {
  if (auto it = popupOwners_.find(object); it != popupOwners_.end()) return it->second;
  auto* widget = qobject_cast<QWidget*>(object);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    auto* combo = qobject_cast<QComboBox*>(edit->parentWidget());
    if (combo && combo->lineEdit() == edit) return combo;
  }
  return widget;
}

WindowConventions::Control* WindowConventions::Find(QObject* object) {
  auto it = controls_.find(object);
  return it == controls_.end() ? nullptr : &it->second;
}

const WindowConventions::Control* WindowConventions::Find(QObject* object) const {
  auto it = controls_.find(object);
  return it == controls_.end() ? nullptr : &it->second;
}

std::string WindowConventions::FocusText(QWidget* control) const {
  const Control* entry = Find(control);
  if (!entry) return {};
  if (entry->text) return entry->text();
  switch (entry->kind) {
    case Kind::Edit: {
      auto* edit = static_cast<QLineEdit*>(control);
      // A password field says what it shows.
      return entry->phrase + (edit->echoMode() == QLineEdit::Normal ? edit->text() : edit->displayText()).toStdString();
    }
    case Kind::Memo:
      if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) return entry->phrase + memo->toPlainText().toStdString();
      return entry->phrase + static_cast<QTextEdit*>(control)->toPlainText().toStdString();
    case Kind::Combo:
      return entry->phrase + static_cast<QComboBox*>(control)->currentText().toStdString();
    case Kind::Check:
      return entry->phrase + CheckStateText(static_cast<QCheckBox*>(control)->isChecked());
    case Kind::Button:
      return entry->phrase;
    case Kind::List:
      return entry->phrase.empty() ? std::string()
                                   : entry->phrase + CurrentItemText(*static_cast<QAbstractItemView*>(control));
    case Kind::Grid:
      return entry->grid->FocusReading();
  }
  return {};
}

// ---- speech ----

void WindowConventions::SpeakLater(const std::string& text) {
  pendingSpeech_ = text;
  pendingHasPrefix_ = false;
  if (!speechTimer_.isActive()) speechTimer_.start();
}

void WindowConventions::Fire() {
  // The prefix is used up by the announcement that is heard, not by one a later request replaced.
  if (pendingHasPrefix_) firstPrefix_.clear();
  pendingHasPrefix_ = false;
  if (CoveredByModalWindow(window_)) return;
  Voice().VoiceStop();
  Voice().VoiceSpeak(pendingSpeech_);
}

void WindowConventions::Announce(const std::string& text) {
  SpeakLater(firstPrefix_ + text);
  pendingHasPrefix_ = !firstPrefix_.empty();
}

void WindowConventions::AnnounceFocus() {
  if (QWidget* focus = QApplication::focusWidget()) FocusAnnouncement(Owner(focus), false);
}

void WindowConventions::FocusAnnouncement(QWidget* control, bool focusMove) {
  const Control* entry = Find(control);
  // A control that says nothing of its own still lets the window's first words be heard, once.
  auto prefixAlone = [this] {
    if (!firstPrefix_.empty()) Announce({});
  };
  if (!entry) return prefixAlone();
  // A screen reader beside us reads a standard control that takes the focus by its accessible name and
  // value; a grid's reading (the row, the edge words) is ours alone.
  if (focusMove && Shared().screenReaderAlongside && entry->kind != Kind::Grid) return prefixAlone();
  std::string text = FocusText(control);
  if (entry->kind == Kind::Button) {
    // Buttons are the second reader's alone, and said at once.
    if (Voice().SecondReaderActive()) Voice().SecondReaderSpeak(text);
    return prefixAlone();
  }
  if (text.empty() && entry->kind == Kind::List) return prefixAlone();
  Announce(text);
}

void WindowConventions::SetTitle(const std::string& title) {
  window_->setWindowTitle(Q(title));
  SetFirstPrefix(title + " ");
}

void WindowConventions::FocusOnOpen(QWidget* control) {
  focusOnOpen_ = control;
  control->setFocus(Qt::OtherFocusReason);
}

// ---- events ----

bool WindowConventions::eventFilter(QObject* watched, QEvent* event) {
  bool taken = false;
  Guarded([&] { taken = Filter(watched, event); });
  return taken;
}

bool WindowConventions::Filter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* widget = qobject_cast<QWidget*>(watched);
      // A key a control left unhandled travels on to its parents; it was seen already.
      QWidget* focus = QApplication::focusWidget();
      if (!widget || (focus && focus != widget && widget->isAncestorOf(focus))) return false;
      auto* key = static_cast<QKeyEvent*>(event);
      if (event->type() == QEvent::KeyPress) return KeyPress(widget, key);
      KeyRelease(widget, key);
      return false;
    }
    case QEvent::InputMethod: {
      QWidget* owner = Owner(watched);
      // A replaced commit comes back here in its final form, which is the one to read.
      if (numberFields_.count(owner) && FoldNumberEntry(owner, event)) return true;
      if (guarded_.count(owner) && guard_.Filter(owner, event)) return true;
      auto* input = static_cast<QInputMethodEvent*>(event);
      if (Voice().SecondReaderActive()) Shared().imeComposing = !input->preeditString().isEmpty();
      if (IsTextControl(owner)) inputMethod_.Heard(Voice(), *input, !IsReadOnlyText(owner));
      return false;
    }
    case QEvent::FocusIn: {
      Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason) return false;
      if (reason == Qt::ActiveWindowFocusReason && !announceOnActivation_) return false;
      if (!popupOwners_.count(watched)) FocusAnnouncement(qobject_cast<QWidget*>(watched), true);
      return false;
    }
    case QEvent::Show:
      if (watched == window_ && !shown_) FirstShow();
      return false;
    case QEvent::WindowActivate:
      if (watched == window_ && !activated_) {
        activated_ = true;
        if (focusOnOpen_) Voice().VoiceStop();
        if (onOpened_) onOpened_();
      }
      return false;
    case QEvent::Resize:
      if (watched == window_ && opened_ && geometry_) RecordGeometry();
      return false;
    case QEvent::Close:
      return watched == window_ && CloseRequested(static_cast<QCloseEvent*>(event));
    case QEvent::ChildPolished:
      // Controls made later, such as a grid's cell editor.
      if (shown_) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) Adopt(child);
      }
      return false;
    case QEvent::MouseButtonRelease:
      for (ColumnStore& store : columnStores_) {
        if (watched == store.grid->horizontalHeader()->viewport() && store.resized) {
          store.resized = false;
          RecordColumnWidths(store);
        }
      }
      return false;
    default:
      return false;
  }
}

bool WindowConventions::KeyPress(QWidget* control, QKeyEvent* key) {
  // An open drop-down list (a window of its own) takes its own keys: Escape closes the list.
  if (control->window() != window_) return false;
  QWidget* owner = Owner(control);
  Control* entry = Find(owner);
  const bool guarded = guarded_.count(owner) > 0;
  const bool paste = key->matches(QKeySequence::Paste);
  inputMethod_.KeySeen();
  if (numberFields_.count(owner) && FoldNumberEntry(owner, key)) return true;
  // Typed text CP932 cannot hold is replaced before anything sees it; the replacement comes back here.
  if (guarded && !paste && guard_.Filter(owner, key)) return true;
  if (guarded && IsArrow(key->key())) {
    auto* combo = qobject_cast<QComboBox*>(owner);
    Shared().prevSelection = SelectedTextOf(combo ? *static_cast<QWidget*>(combo->lineEdit()) : *owner);
  }
  // An open menu keeps its keys: Esc there leaves the menu, Enter chooses in it, and the window's
  // own keys wait until the focus is back on a control.
  const bool inMenu = qobject_cast<QMenuBar*>(control) != nullptr || qobject_cast<QMenu*>(control) != nullptr;
  if (!inMenu && keyHandler_ && keyHandler_(owner, key)) return true;

  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const int code = key->key();
  if (code == Qt::Key_F1 && modifiers == Qt::NoModifier) {
    if (context_.openHelp) {
      context_.openHelp(window_);
      if (GridReading* grid = entry ? entry->grid.get() : nullptr) SpeakLater(grid->CurrentRowReading());
    }
    return true;
  }
  if (code == Qt::Key_Escape && modifiers == Qt::NoModifier && !inMenu) {
    // A dialog's own Escape would close it without a close event, past the discard question: the key
    // closes through close() or not at all.
    if (escapeCloses_) window_->close();
    return escapeCloses_ || qobject_cast<QDialog*>(window_) != nullptr;
  }
  if ((code == Qt::Key_Return || code == Qt::Key_Enter) && enterAction_ && !inMenu &&
      !(entry && entry->kind == Kind::Memo)) {
    enterAction_();
    return true;
  }
  if (guarded && modifiers == Qt::ControlModifier) {
    static const std::pair<int, const char*> kEditWords[] = {
        {Qt::Key_A, "全て選択"}, {Qt::Key_C, "コピー"}, {Qt::Key_V, "貼り付け"}, {Qt::Key_X, "切り取り"}};
    for (const auto& [editKey, word] : kEditWords) {
      if (code == editKey) SpeakLater(word);
    }
  }
  if (guarded && paste) return guard_.Filter(owner, key);
  if (entry && entry->grid) {
    if (std::optional<GridReading::Move> move = entry->grid->BeforeKey(*key)) {
      // Read once the grid has moved.
      QPointer<QTableView> grid(entry->grid->Grid());
      QMetaObject::invokeMethod(
          this,
          [this, grid, move = *move] {
            if (GridReading* reading = grid ? GridOf(grid) : nullptr) {
              Guarded([&] { SpeakLater(reading->AfterMove(move)); });
            }
          },
          Qt::QueuedConnection);
    }
  }
  return false;
}

void WindowConventions::KeyRelease(QWidget* control, QKeyEvent* key) {
  if (auto it = popupOwners_.find(control); it != popupOwners_.end()) {
    Voice().ListSpeak(CurrentItemText(*static_cast<QAbstractItemView*>(control)));
    return;
  }
  QWidget* owner = Owner(control);
  const Control* entry = Find(owner);
  if (!entry) return;
  const bool text = entry->kind == Kind::Edit || entry->kind == Kind::Memo || entry->kind == Kind::Combo;
  if (text && inputMethod_.KeyTaken()) return;
  switch (entry->kind) {
    case Kind::Edit:
      EditCaretSpeak(Voice(), Shared(), *static_cast<QLineEdit*>(owner), key->key());
      break;
    case Kind::Memo:
      if (auto* memo = qobject_cast<QPlainTextEdit*>(owner)) {
        MemoCaretSpeak(Voice(), Shared(), *memo, key->key());
      } else {
        MemoCaretSpeak(Voice(), Shared(), *static_cast<QTextEdit*>(owner), key->key());
      }
      break;
    case Kind::Combo: {
      auto* combo = static_cast<QComboBox*>(owner);
      if (combo->lineEdit()) {
        EditCaretSpeak(Voice(), Shared(), *combo->lineEdit(), key->key());
      } else {
        Voice().ListSpeak(combo->currentText().toStdString());
      }
      break;
    }
    case Kind::List:
      Voice().ListSpeak(CurrentItemText(*static_cast<QAbstractItemView*>(owner)));
      break;
    case Kind::Check:
    case Kind::Button:
    case Kind::Grid:
      break;
  }
}

// ---- closing ----

void WindowConventions::SetDiscardQuestion(const std::string& subject, std::function<bool()> unsaved) {
  discardSubject_ = subject;
  unsaved_ = std::move(unsaved);
}

void WindowConventions::CloseConfirmed(const std::string& returnText) {
  Shared().modal.returnText = returnText;
  confirmed_ = true;
  if (auto* dialog = qobject_cast<QDialog*>(window_)) {
    dialog->accept();
  } else {
    window_->close();
  }
}

bool WindowConventions::CloseRequested(QCloseEvent* event) {
  if (!confirmed_ && unsaved_ && unsaved_() &&
      !context_.dialogs->YesNo(discardSubject_ + "を登録せずにデータ表に戻りますか", "破棄確認")) {
    event->ignore();
    return true;
  }
  if (!confirmed_ && window_->windowModality() != Qt::NonModal) Shared().modal.returnText.clear();
  return false;
}

// ---- look and size ----

void WindowConventions::FirstShow() {
  shown_ = true;
  // Before the controls: those that set colours of their own start from the window's.
  ApplyWindowScheme();
  for (QWidget* widget : window_->findChildren<QWidget*>()) {
    ApplyDisplay(widget);
    Adopt(widget);
  }
  // A stored value that does not read is shown and the window opens as it is; the opening still
  // completes, so the next resize writes good values over it.
  if (geometry_) Guarded([this] { RestoreGeometry(); });
  for (ColumnStore& store : columnStores_) Guarded([&] { RestoreColumnWidths(store); });
  // Resizes caused by opening are not the user's.
  QMetaObject::invokeMethod(
      this, [this] { opened_ = true; }, Qt::QueuedConnection);
}

void WindowConventions::Adopt(QWidget* widget) {
  if (Owner(widget) != widget) return;
  Watch(widget);
  if (IsTextControl(widget) && guarded_.insert(widget).second) {
    guard_.Attach(widget, false);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) guarded_.insert(combo->lineEdit());
    connect(widget, &QObject::destroyed, this, [this](QObject* gone) { guarded_.erase(gone); });
  }
}

void WindowConventions::ApplyWindowScheme() {
  const int scheme = Shared().display.colorScheme;
  ApplyWindowColors(window_, scheme);
  focusFrame_->SetColor(FocusColor(scheme));
}

void WindowConventions::ApplyDisplay(QWidget* control) const {
  const DisplayState& display = Shared().display;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) UseWideCaret(edit);
  if (auto* grid = qobject_cast<QTableView*>(control)) {
    ApplyColors(grid, display.colorScheme);
    ApplyGridSize(grid, display.zoomLevel);
    return;
  }
  if (qobject_cast<QHeaderView*>(control)) return;  // sized with its grid
  if (qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
      qobject_cast<QTextEdit*>(control) || qobject_cast<QComboBox*>(control) || qobject_cast<QLabel*>(control) ||
      qobject_cast<QAbstractItemView*>(control)) {
    ApplyColors(control, display.colorScheme);
    ApplyFontSize(control, display.zoomLevel);
  }
  // A value the user cannot scroll through by typing is shown whole: the current date and time of the
  // alarm windows lost their year at the standard size, the entry window's date its first digit at the
  // larger ones. A laid-out window makes room for it; a field placed by hand only grows to the right.
  if (auto* shown = qobject_cast<QLineEdit*>(control); shown && shown->isReadOnly() && shown->parentWidget()) {
    QStyleOptionFrame option;
    option.initFrom(shown);
    const QSize text(shown->fontMetrics().horizontalAdvance(shown->text()) + shown->fontMetrics().averageCharWidth(),
                     shown->fontMetrics().height());
    const int whole = shown->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, shown).width();
    if (shown->parentWidget()->layout()) {
      if (whole > shown->sizeHint().width()) shown->setMinimumWidth(whole);
    } else if (whole > shown->width()) {
      shown->resize(whole, shown->height());
    }
  }
  if (qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
      qobject_cast<QTextEdit*>(control) || qobject_cast<QComboBox*>(control) ||
      qobject_cast<QAbstractButton*>(control)) {
    // The style draws the edge of a field, a button or a check box a shade darker than the window
    // colour it is given: on the scheme's background that edge would vanish; in the text colour it
    // shows where the control is.
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, ForeColor(display.colorScheme));
    control->setPalette(palette);
  }
}

int WindowConventions::RowHeight() const {
  QFont font = window_->font();
  font.setPointSize(FontSize(Shared().display.zoomLevel));
  return tesma::RowHeight(Shared().display.zoomLevel, font);
}

void WindowConventions::KeepGeometry(const std::string& windowKey) {
  geometry_ = std::make_unique<GeometryKeeper>(context_.formIni, windowKey, Shared().noGeometryStore);
  if (shown_) Guarded([this] { RestoreGeometry(); });
}

void WindowConventions::RestoreGeometry() {
  GeometryKeeper::Restored restored = geometry_->Restore(RectOf(window_->geometry()));
  for (const std::string& problem : restored.problems) context_.dialogs->Message(problem);
  if (restored.maximised) {
    Maximise(*window_);
  } else {
    window_->setGeometry(restored.rect.left, restored.rect.top, restored.rect.width, restored.rect.height);
  }
}

void WindowConventions::RecordGeometry() {
  // The rectangle Qt can give back: the frame's size depends on the desktop and would grow the window
  // on every restore.
  WindowRect rect = RectOf(window_->geometry());
  try {
    geometry_->Record(window_->isMaximized(), rect, rect);
  } catch (const std::exception& error) {
    if (geometryErrorShown_) return;
    geometryErrorShown_ = true;
    context_.dialogs->Message(error.what());
  }
}

void WindowConventions::KeepColumnWidths(QTableView* grid, const std::string& blockKey, const std::string& columnKeys) {
  columnStores_.push_back({grid, blockKey, columnKeys, false});
  std::size_t index = columnStores_.size() - 1;
  QHeaderView* header = grid->horizontalHeader();
  Watch(header->viewport());
  connect(header, &QHeaderView::sectionResized, this, [this, index] {
    if (opened_) columnStores_[index].resized = true;
  });
  if (shown_) RestoreColumnWidths(columnStores_.back());
}

void WindowConventions::RestoreColumnWidths(ColumnStore& store) {
  std::string widths = ColumnWidths(context_.gridSizeDat, store.blockKey, store.columnKeys, Shared().display.zoomLevel);
  if (widths.empty()) {
    // Nothing stored for this zoom level: each column as wide as its header and its cells in the
    // zoom level's font.
    store.grid->resizeColumnsToContents();
    return;
  }
  QHeaderView* header = store.grid->horizontalHeader();
  int count = std::min(FieldCount(widths), header->count());
  for (int column = 0; column < count; ++column) {
    int width = ToInt(FieldOf(widths, column + 1));
    // A width past the grid's own is brought back by 20 (not capped), as the stored files expect.
    if (width > store.grid->width() - 20) width -= 20;
    header->resizeSection(column, width);
  }
}

void WindowConventions::RecordColumnWidths(const ColumnStore& store) {
  QHeaderView* header = store.grid->horizontalHeader();
  std::string widths;
  int count = std::min(FieldCount(store.columnKeys), header->count());
  for (int column = 0; column < count; ++column) {
    if (column > 0) widths += ",";
    widths += std::to_string(header->sectionSize(column));
  }
  tesma::SaveColumnWidths(context_.gridSizeDat, store.blockKey, store.columnKeys, widths, Shared().display.zoomLevel);
}

}  // namespace tesma

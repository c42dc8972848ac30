#include "speech/qt_dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <limits>
#include <vector>

#include "speech/caret_reading.h"
#include "speech/deferred_speech.h"
#include "speech/display_scheme.h"
#include "speech/focus_frame.h"
#include "speech/speech.h"
#include "speech/window_state.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Shown over every window and given the focus, as a message box on Windows is.
void BringToFront(QWidget& window) {
  window.raise();
  window.activateWindow();
}

// The colours, the text size and the focus frame the user chose for the program's windows, once the
// program's window state is known.
void ShowInScheme(QWidget& window, const SharedWindowState* state) {
  if (state == nullptr) return;
  const int scheme = ValidColorScheme(state->display.colorScheme);
  ApplyWindowColors(&window, scheme);
  ApplyFontSize(&window, ValidZoomLevel(state->display.zoomLevel));
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) UseWideCaret(edit);
  (new FocusFrame(&window))->SetColor(FocusColor(scheme));
}

struct ButtonSpec {
  const char* caption;
  int key;  // a letter that presses it, or 0
};

class SpeakingMessageBox final : public QMessageBox {
 public:
  SpeakingMessageBox(Speech& speech, const std::string& title, const std::string& text,
                     const std::vector<ButtonSpec>& buttons, std::size_t escapeIndex)
      : QMessageBox(QApplication::activeWindow()),
        announcer_(speech, this),
        prefix_(Q(title) + QLatin1Char(' ') + Q(text)) {
    setWindowTitle(Q(title));
    setText(Q(text));
    // A text of the user's (a data set name, an entry) must never be taken for markup.
    setTextFormat(Qt::PlainText);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    for (const ButtonSpec& spec : buttons) {
      // One role for all keeps the buttons in this order whatever layout the desktop prefers.
      QPushButton* button = addButton(QString::fromUtf8(spec.caption), QMessageBox::ActionRole);
      button->installEventFilter(this);
      buttons_.push_back(button);
      keys_.push_back(spec.key);
    }
    setDefaultButton(buttons_.front());
    setEscapeButton(buttons_[escapeIndex]);
    installEventFilter(this);
  }

  // Index of the button that closed the box; the escape button when it was closed otherwise.
  std::size_t Ask(std::size_t escapeIndex) {
    exec();
    auto it = std::find(buttons_.begin(), buttons_.end(), clickedButton());
    return it == buttons_.end() ? escapeIndex : static_cast<std::size_t>(it - buttons_.begin());
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    FitOnScreen();
    BringToFront(*this);
    announcer_.SetPrefix(prefix_);
    announcer_.SpeakLater(Reading(defaultButton()));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      // The box being activated or given back the front is no move of the user's: the opening
      // announcement already named the button, and saying it again would cut that off.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      auto* button = qobject_cast<QAbstractButton*>(watched);
      if (button && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        announcer_.SpeakLater(Reading(button));
      }
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
          if (keys_[i] != 0 && key->key() == keys_[i]) {
            buttons_[i]->click();
            return true;
          }
        }
      }
    }
    return QMessageBox::eventFilter(watched, event);
  }

 private:
  // The box wraps its text at a width of its own choosing, so at the largest text sizes it would reach
  // below the screen and hide its buttons: the text is made smaller until the box fits, never below
  // the standard size.
  void FitOnScreen() {
    const QScreen* shown = screen();
    if (shown == nullptr) return;
    const QSize room = shown->availableGeometry().size();
    while (frameGeometry().height() > room.height() || frameGeometry().width() > room.width()) {
      QFont smaller = font();
      const int points = std::max(FontSize(1), smaller.pointSize() * 4 / 5);
      if (points == smaller.pointSize()) break;
      smaller.setPointSize(points);
      setFont(smaller);
      setText(text());  // the box measures itself again when its text is set
    }
  }

  static QString Reading(const QAbstractButton* button) {
    return button == nullptr ? QString() : Q(ButtonReading(button->text().toStdString()));
  }

  DeferredAnnouncer announcer_;
  QString prefix_;
  std::vector<QPushButton*> buttons_;
  std::vector<int> keys_;
};

std::size_t AskBox(Speech& speech, const SharedWindowState* state, const std::string& title, const std::string& text,
                   const std::vector<ButtonSpec>& buttons, std::size_t escapeIndex) {
  SpeakingMessageBox box(speech, title, text, buttons, escapeIndex);
  ShowInScheme(box, state);
  return box.Ask(escapeIndex);
}

// Qt's own chooser everywhere, so the title, the start folder and the filter are the same on every
// desktop. Nothing else reads it to a user who has no screen reader running, so it says its title and
// the focused control when it opens, each control the focus moves to, the item under the cursor in its
// lists and the folder it enters; beside a screen reader the focus moves are left to that reader.
class SpeakingFileDialog final : public QFileDialog {
 public:
  SpeakingFileDialog(Speech& speech, const SharedWindowState* state, const QString& title, const QString& folder)
      : QFileDialog(QApplication::activeWindow(), title, folder),
        speech_(speech),
        announcer_(speech, this),
        state_(state) {
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    const QSize standard = sizeHint();
    const double standardPoints = font().pointSizeF();
    ShowInScheme(*this, state);
    // Laid out for the standard text, the chooser grows with the text the user chose, up to the screen.
    if (const double grow = font().pointSizeF() / standardPoints; grow > 1) {
      QSize size = (QSizeF(standard) * grow).toSize();
      if (const QScreen* shown = screen()) size = size.boundedTo(shown->availableGeometry().size());
      resize(size);
      // The side bar and the list's columns are given in pixels.
      if (auto* splitter = findChild<QSplitter*>()) {
        QList<int> widths = splitter->sizes();
        for (int& width : widths) width = static_cast<int>(width * grow);
        splitter->setSizes(widths);
      }
      for (QHeaderView* header : findChildren<QHeaderView*>()) {
        for (int i = 0; i < header->count(); ++i) {
          header->resizeSection(i, static_cast<int>(header->sectionSize(i) * grow));
        }
      }
    }
    connect(this, &QFileDialog::directoryEntered, this,
            [this](const QString& entered) { announcer_.SpeakLater(QDir::toNativeSeparators(entered)); });
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QFileDialog::showEvent(event);
    BringToFront(*this);
    if (!watching_) Watch();
    // The chooser always opens with the focus in its name field, whether or not the desktop has
    // activated it yet.
    QWidget* focus = focusWidget() != nullptr ? focusWidget() : findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    announcer_.SetPrefix(windowTitle());
    announcer_.SpeakLater(Reading(focus));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (auto* field = qobject_cast<QLineEdit*>(watched)) ReadCaret(*field, *event);
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      const bool userMove = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
      if (userMove && !LeftToScreenReader()) {
        auto* control = static_cast<QWidget*>(watched);
        if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
          // A list taking the focus puts its cursor on an item only once it has it: read it after that.
          focusingView_ = view;
          QTimer::singleShot(0, this, [this, view] {
            if (focusingView_ != view) return;
            focusingView_ = nullptr;
            announcer_.SpeakLater(Reading(view));
          });
        } else {
          announcer_.SpeakLater(Reading(control));
        }
      }
    }
    return QFileDialog::eventFilter(watched, event);
  }

 private:
  bool LeftToScreenReader() const { return state_ != nullptr && state_->screenReaderAlongside; }

  // What was typed or moved over in a text field, as in the program's own windows. The selection
  // before an arrow key and an open composition are the chooser's own to keep.
  void ReadCaret(const QLineEdit& field, const QEvent& event) {
    switch (event.type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent&>(event).key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
          caret_.prevSelection = SelectedTextOf(field);
        }
        break;
      }
      case QEvent::KeyRelease:
        if (!LeftToScreenReader()) EditCaretSpeak(speech_, caret_, field, static_cast<const QKeyEvent&>(event).key());
        break;
      case QEvent::InputMethod:
        caret_.imeComposing = !static_cast<const QInputMethodEvent&>(event).preeditString().isEmpty();
        break;
      default:
        break;
    }
  }

  void Watch() {
    watching_ = true;
    for (QWidget* control : findChildren<QWidget*>()) {
      if (control->focusPolicy() == Qt::NoFocus) continue;
      control->installEventFilter(this);
      if (auto* view = qobject_cast<QAbstractItemView*>(control); view && view->selectionModel()) {
        // What the arrows move to in a list: the screen reader reads it too, but only the focused list's.
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, view](const QModelIndex& current) {
                  if (view->hasFocus() && focusingView_ != view && !LeftToScreenReader()) {
                    announcer_.SpeakLater(ItemReading(current));
                  }
                });
      } else if (auto* box = qobject_cast<QComboBox*>(control)) {
        connect(box, &QComboBox::currentTextChanged, this, [this, box](const QString& text) {
          if (box->hasFocus() && !LeftToScreenReader()) announcer_.SpeakLater(text);
        });
      }
    }
  }

  // The caption a control is shown with: its label's text (a label names its control as buddy, or
  // sits beside it under a matching name), else its accessible name, without the colon.
  QString Caption(const QWidget& control) const {
    QString caption = control.accessibleName();
    const QString besideName = control.objectName().replace(QStringLiteral("Combo"), QStringLiteral("Label"));
    for (QLabel* label : findChildren<QLabel*>()) {
      if (label->buddy() == &control || (label->objectName() == besideName && besideName != control.objectName())) {
        caption = label->text();
        break;
      }
    }
    caption = SpokenCaption(caption).trimmed();
    while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0xFF1A))) caption.chop(1);
    return caption;
  }

  // A file or folder by its name, a folder said as one; a place of the side bar by its name.
  static QString ItemReading(const QModelIndex& index) {
    if (!index.isValid()) return QStringLiteral("登録なし");
    const QModelIndex name = index.sibling(index.row(), 0);
    const QString path = name.data(QFileSystemModel::FilePathRole).toString();
    QString text = name.data(Qt::DisplayRole).toString();
    if (!path.isEmpty() && QFileInfo(path).isDir()) text += QStringLiteral(" フォルダ");
    return text;
  }

  QString Reading(QWidget* control) const {
    if (control == nullptr) return {};
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      return Caption(*edit) + QStringLiteral("の　文字入力 ") + edit->text();
    }
    if (auto* box = qobject_cast<QComboBox*>(control)) {
      return Caption(*box) + QStringLiteral("の 選択 ") + box->currentText();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      const QString caption = button->text().isEmpty() ? button->toolTip() : button->text();
      return Q(ButtonReading(SpokenCaption(caption).toStdString()));
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
      const QModelIndex current = view->currentIndex();
      if (view->model() == nullptr || view->model()->rowCount(view->rootIndex()) == 0) {
        return Caption(*view) + QStringLiteral(" 登録なし");
      }
      // Without a cursor yet there is no item to name: the first arrow key puts it on one.
      return current.isValid() ? Caption(*view) + QLatin1Char(' ') + ItemReading(current) : Caption(*view);
    }
    return Caption(*control);
  }

  Speech& speech_;
  DeferredAnnouncer announcer_;
  const SharedWindowState* state_;
  SharedWindowState caret_;
  bool watching_ = false;
  QPointer<QAbstractItemView> focusingView_;
};

class CopyProgressWindow final : public CopyProgress {
 public:
  CopyProgressWindow(Speech& speech, const SharedWindowState* state, const std::string& title)
      : dialog_(QApplication::activeWindow()) {
    dialog_.setWindowTitle(Q(title));
    dialog_.setLabelText(Q(title));
    dialog_.setCancelButtonText(QString::fromUtf8(QtDialogs::kCancel));
    dialog_.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setMinimumDuration(0);
    dialog_.setRange(0, 0);
    ShowInScheme(dialog_, state);
    dialog_.show();
    BringToFront(dialog_);
    speech.VoiceStop();
    speech.VoiceSpeak(title);
    QCoreApplication::processEvents();
  }

  bool Step(const std::string& currentItem, std::uint64_t done, std::uint64_t total) override {
    // QProgressDialog counts in int; large totals are shown in thousandths.
    constexpr std::uint64_t kMax = std::numeric_limits<int>::max();
    std::uint64_t scale = total > kMax ? 1000 : total;
    std::uint64_t value = total > kMax ? done * 1000 / total : done;
    dialog_.setMaximum(static_cast<int>(std::max<std::uint64_t>(scale, 1)));
    dialog_.setValue(static_cast<int>(std::min(value, scale)));
    dialog_.setLabelText(Q(currentItem));
    QCoreApplication::processEvents();
    return !dialog_.wasCanceled();
  }

 private:
  QProgressDialog dialog_;
};

}  // namespace

std::string ButtonReading(const std::string& caption) { return caption + " ボタン"; }

bool LoadQtJapanese() {
  // Kept for the rest of the run: the application holds only a pointer to it.
  static QTranslator* translator = nullptr;
  if (translator != nullptr) return true;
  auto* loaded = new QTranslator(QCoreApplication::instance());
  if (!loaded->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete loaded;
    return false;
  }
  QCoreApplication::installTranslator(loaded);
  translator = loaded;
  return true;
}

void QtDialogs::Message(const std::string& text, const std::string& title) {
  AskBox(speech_, state_, title, text, {{kOk, 0}}, 0);
}

bool QtDialogs::YesNo(const std::string& text, const std::string& title) {
  return AskBox(speech_, state_, title, text, {{kYes, Qt::Key_Y}, {kNo, Qt::Key_N}}, 1) == 0;
}

Dialogs::Answer QtDialogs::YesNoCancel(const std::string& text, const std::string& title) {
  switch (AskBox(speech_, state_, title, text, {{kYes, Qt::Key_Y}, {kNo, Qt::Key_N}, {kCancel, 0}}, 2)) {
    case 0:
      return Answer::Yes;
    case 1:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

bool QtDialogs::ChooseFolder(std::string& path, const std::string& title) {
  SpeakingFileDialog dialog(speech_, state_, Q(title), Q(path));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
  return true;
}

std::string QtDialogs::ChooseFile(const std::string& title, const std::string& startFolder, const std::string& filter) {
  SpeakingFileDialog dialog(speech_, state_, Q(title), Q(startFolder));
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!filter.empty()) dialog.setNameFilters(Q(filter).split(QStringLiteral(";;")));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
}

std::unique_ptr<CopyProgress> QtDialogs::ShowCopyProgress(const std::string& title) {
  return std::make_unique<CopyProgressWindow>(speech_, state_, title);
}

}  // namespace tesma

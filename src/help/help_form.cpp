/*
 * Opens the manual in a window whose grid chooses the text in the memo beside it. OpenHelpViewer
 * loads the book before any window exists, so a missing or unreadable file ends in a message. In
 * the window, KeyDown turns arrow keys into a target cell and a reading, MoveTo sets the cell and
 * queues the speech, and the grid's currentChanged signal refreshes the memo through ShowText.
 * Enter goes to the memo and Escape comes back, with gridEntered_ choosing what the grid says on
 * focus.
 */
#include "help/help_form.h"

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <algorithm>

#include "common/tesma_error.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "main/menu_owners.h"
#include "speech/display_scheme.h"
#include "speech/grid_reading.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

constexpr int kColumnWidth = 120;
constexpr int kOpenFileTag = 1;
constexpr int kOpenViewerTag = 2;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// One row per section: its chapter's title and its own.
class HelpGridModel final : public QAbstractTableModel {
 public:
  // The book is held by reference, not copied, so the model must be given the window's own book_;
  // the constructor's book argument has already been moved from.
  explicit HelpGridModel(const HelpBook& book, QObject* parent) : QAbstractTableModel(parent), book_(book) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(book_.sections.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::AccessibleTextRole) return SpokenCellText(index);
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return Q(HelpCellTitle(book_, index.row(), index.column()));
  }

 private:
  const HelpBook& book_;
};

}  // namespace

std::filesystem::path HelpFile(const Paths& paths) {
  return paths.ShippedFile(std::string(kHelpFileName) + kHelpFileExtension);
}

THelpF::THelpF(AppContext& app, HelpBook book, QWidget* parent) : QDialog(parent), app_(app), book_(std::move(book)) {
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("ヘルプ");

  WindowBuilder form(c, WindowBuilder::Layout::None);
  grid1_ = new QTableView(this);
  grid1_->setModel(new HelpGridModel(book_, grid1_));
  form.Grid(grid1_, {.caption = "目次", .name = "Grid1", .label = false});
  grid1_->horizontalHeader()->hide();
  // The columns' width is for the standard text: they grow with the text size the user chose, so that
  // the titles are not cut to nothing, while leaving most of the screen to the text.
  const int zoom = app_.shared.display.zoomLevel;
  int columnWidth = kColumnWidth * FontSize(zoom) / FontSize(1);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    columnWidth = std::min(columnWidth, screen->availableGeometry().width() / 5);
  }
  // The minimum is applied after the screen limit and so wins over it. On a screen 1920 wide the
  // limit is 384; on one 500 wide it would be 100, and the column goes back up to 120.
  columnWidth = std::max(columnWidth, kColumnWidth);
  grid1_->setColumnWidth(0, columnWidth);
  grid1_->setColumnWidth(1, columnWidth);
  grid1_->setFixedWidth(2 * columnWidth + 4);
  memo1_ = form.Memo({.caption = "本文", .name = "Memo1", .label = false});
  memo1_->setReadOnly(true);
  memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(grid1_);
  layout->addWidget(memo1_, 1);

  c.SetFocusText(
      grid1_, [this] { return gridEntered_ ? HelpGridEnterReading(book_, Row(), Column()) : HelpFirstReading(book_); });
  // The first visit to the memo switches the grid's focus text for good: from then on it depends
  // on the current cell instead of the opening chapter.
  c.SetFocusText(memo1_, [this] {
    gridEntered_ = true;
    return memo1_->toPlainText().toStdString();
  });
  c.SetKeyHandler([this](QWidget* control, QKeyEvent* key) { return KeyDown(control, key); });
  c.SetEnterAction([this] { memo1_->setFocus(Qt::OtherFocusReason); });
  c.KeepGeometry("help");
  // The signal is the route by which a cell change reaches the memo, so memo1_ must exist before
  // the first setCurrentIndex below.
  connect(grid1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { conventions_->Guarded([this] { ShowText(); }); });

  if (!book_.sections.empty()) grid1_->setCurrentIndex(grid1_->model()->index(0, 0));
  // Called directly as well, because a book without sections never gets a current cell and so
  // sends no signal. Row() and Column() then fall back to 0, and the first chapter's text is
  // shown.
  ShowText();
  c.FocusOnOpen(grid1_);
}

int THelpF::Row() const { return grid1_->currentIndex().isValid() ? grid1_->currentIndex().row() : 0; }
int THelpF::Column() const { return grid1_->currentIndex().isValid() ? grid1_->currentIndex().column() : 0; }

void THelpF::ShowText() { memo1_->setPlainText(Q(HelpCellText(book_, Row(), Column()))); }

void THelpF::MoveTo(int row, int column, const std::string& text) {
  // A changed cell refreshes the memo through currentChanged before the speech is queued. At an
  // edge the index is the one already current, so the memo keeps its text and scroll position and
  // there is just the reading.
  grid1_->setCurrentIndex(grid1_->model()->index(row, column));
  conventions_->SpeakLater(text);
}

bool THelpF::KeyDown(QWidget* control, QKeyEvent* key) {
  // The keypad flag is masked out so that arrows on the numeric keypad count as plain keys; with
  // Shift, Ctrl or Alt held, the key is not plain.
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  // The viewer is the help: F1 here would only open it once more over itself.
  if (key->key() == Qt::Key_F1 && plain) return true;
  if (control == memo1_) {
    // Escape is taken here so that it leads back to the grid. Other keys return false and are left
    // to the memo's own handling, such as moving through the text.
    if (key->key() == Qt::Key_Escape && plain) {
      grid1_->setFocus(Qt::OtherFocusReason);
      return true;
    }
    return false;
  }
  if (control != grid1_ || !plain) return false;
  const int rows = static_cast<int>(book_.sections.size());
  const int row = Row();
  const int column = Column();
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      if (rows == 0) {
        conventions_->SpeakLater(kNoEntries);
        return true;
      }
      // With three rows, Up on row 0 gives -1 and Down on row 2 gives 3. Both are out of range, so
      // the cell stays and the edge reading is spoken.
      const int target = row + (key->key() == Qt::Key_Up ? -1 : 1);
      if (target < 0 || target >= rows) {
        MoveTo(row, column, HelpEdgeReading(book_, target < 0 ? kTopEdge : kBottomEdge, row, column));
      } else {
        MoveTo(target, column, HelpRowMoveReading(book_, row, target, column));
      }
      return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (rows == 0) {
        conventions_->SpeakLater(kNoEntries);
        return true;
      }
      const bool left = key->key() == Qt::Key_Left;
      const int target = left ? 0 : 1;
      // There are two columns, so Left always aims at 0 and Right at 1. Reaching the column
      // already current means the edge was hit: Right on column 1 says the right edge word and
      // repeats the section title.
      const char* edge = target == column ? (left ? kLeftEdge : kRightEdge) : "";
      MoveTo(row, target, HelpColumnMoveReading(book_, edge, row, target));
      return true;
    }
    default:
      return false;
  }
}

void OpenHelpViewer(AppContext& app, QWidget* parent) {
  const std::filesystem::path file = HelpFile(app.paths);
  std::error_code ec;
  // The error_code form does not throw when the path cannot be examined; such a failure counts as
  // a missing file.
  if (!std::filesystem::exists(file, ec)) {
    app.dialogs.Message(std::string("ヘルプファイル(") + kHelpFileName + ")がありません");
    return;
  }
  HelpBook book;
  try {
    book = LoadHelpFile(file);
  } catch (const TesmaError& e) {
    app.dialogs.Message(e.what());
    return;
  }
  OpenWindow<THelpF>(app, {}, std::move(book), parent);
}

namespace {

void HelpMenuClick(MenuHost& host, const MenuItemSpec& item) {
  AppContext& app = host.App();
  if (item.tag == kOpenFileTag) {
    app.shell.Open(HelpFile(app.paths).string());
  } else if (item.tag == kOpenViewerTag) {
    OpenHelpViewer(app, &host.Window());
  }
  host.ReadTitleAndRow();
}

// A namespace-scope object: its constructor ties the owner name "help" to HelpMenuClick during
// start-up, with no explicit call.
const MenuOwnerRegistration kHelpMenu{{.owner = "help", .handler = HelpMenuClick}};

}  // namespace

}  // namespace tesma

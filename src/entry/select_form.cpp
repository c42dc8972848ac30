/*
 * Fills one list in one of three ways according to the mode and turns the row picked with Enter
 * into the result for the opener. The constructor takes over the mode and the opener's text, runs
 * the matching fill routine and then registers the list and its callbacks. A fill that adds items
 * also selects a row, which the opening text quotes. Enter works from row numbers, so the items
 * must stay in the order they were added.
 */
#include "entry/select_form.h"

#include <QListWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "common/dates.h"
#include "common/dialogs.h"
#include "common/text.h"
#include "context/app_context.h"
#include "entry/program_title.h"
#include "entry/word_list.h"
#include "speech/modal.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Rows of at least the list's item height, taller when the zoom level's font needs it.
class ItemHeightDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), TSELECTF::kItemHeight));
    return size;
  }
};

// A paste target range longer than any view period is an opener's mistake, not a list to build.
constexpr int kMaxCopyDays = 1000;

}  // namespace

TSELECTF::TSELECTF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  conventions_ = new WindowConventions(this, app_.Window());
  mode_ = app_.OpenMode();
  listBox1_ = new QListWidget(this);
  listBox1_->setItemDelegate(new ItemHeightDelegate(listBox1_));
  listBox1_->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(listBox1_);
  resize(400, 300);

  // ReturnText carries the opener's argument in and the result out. Emptying it while reading
  // keeps the argument from being taken for a choice when the window closes without one.
  const std::string given = std::exchange(app_.ReturnText(), std::string());
  if (mode_ == "単語リスト") {
    setWindowTitle(Q(std::string("単語リスト - ") + kProgramTitle));
    FillWordList();
  } else if (mode_ == "定義ソート") {
    setWindowTitle(QStringLiteral("移動先"));
    FillDefinitionSort(given);
  } else if (mode_ == "データコピー") {
    setWindowTitle(QStringLiteral("データの貼り付け先"));
    FillDataCopy(given);
  } else {
    setWindowTitle(Q(mode_));
  }

  WindowConventions& c = *conventions_;
  // The list is named by the window's caption, which the mode gave.
  WindowBuilder(c, WindowBuilder::Layout::None)
      .List(listBox1_, {.caption = windowTitle().toStdString(), .name = "ListBox1", .label = false});
  c.SetEnterAction([this] { ListBox1Enter(); });
  c.SetOnOpened([this] { Opened(); });
  c.KeepGeometry(kGeometryKey);
  c.FocusOnOpen(listBox1_);
}

TSELECTF::~TSELECTF() = default;

void TSELECTF::FillWordList() {
  std::optional<std::vector<std::string>> words;
  try {
    words = ReadWordList(WordListFile(app_.paths));
  } catch (const std::exception& error) {
    // The window is not shown yet, so the text is kept for Opened to display.
    problem_ = error.what();
    return;
  }
  if (!words) {
    problem_ = "単語ファイルがありません";
  } else if (words->empty()) {
    problem_ = "単語データがありません";
  } else {
    for (const std::string& word : *words) listBox1_->addItem(Q(word));
    listBox1_->setCurrentRow(0);
  }
}

void TSELECTF::FillDefinitionSort(const std::string& list) {
  const int count = FieldCount(list);
  // An empty list must leave here, because the clamp below needs an upper bound of at least 1.
  if (count == 0) return;
  // idNo counts from 1 and current_ from 0. With 4 fields, idNo 3 gives 2, while 0 gives 0 and 9
  // gives 3.
  current_ = std::clamp(static_cast<int>(app_.session.inputData.idNo), 1, count) - 1;
  for (int i = 0; i < count; ++i) {
    // The mark becomes part of the item's text, and ListBox1Enter builds its question from it.
    const char* place = i < current_ ? " の上" : i == current_ ? " 現在の位置" : " の下";
    listBox1_->addItem(Q(FieldOf(list, i + 1) + place));
  }
  listBox1_->setCurrentRow(current_);
}

void TSELECTF::FillDataCopy(const std::string& range) {
  firstDate_ = ToInt(FieldOf(range, 1));
  const std::int32_t last = ToInt(FieldOf(range, 2));
  int days = 0;
  // Both end dates are listed, and a last date before the first gives an empty list.
  for (std::int32_t day = firstDate_; day <= last && days < kMaxCopyDays; day = AddDays(day, 1), ++days) {
    listBox1_->addItem(Q(DateText(day, "年月日")));
  }
  if (listBox1_->count() > 0) listBox1_->setCurrentRow(0);
}

std::string TSELECTF::ItemText(int row) const {
  // Row -1, the current row of an empty list, has no item and gives an empty text.
  const QListWidgetItem* item = listBox1_->item(row);
  return item ? item->text().toStdString() : std::string();
}

std::string TSELECTF::OpeningText() const {
  const std::string caption = windowTitle().toStdString();
  if (mode_ == "定義ソート") return "並び替えの選択 " + ItemText(listBox1_->currentRow());
  if (mode_ == "データコピー") return caption + "の選択 " + ItemText(listBox1_->currentRow());
  // When no words were listed the current row is -1, and the caption alone is spoken.
  if (mode_ == "単語リスト" && listBox1_->currentRow() >= 0) {
    return caption + "の 選択 " + ItemText(listBox1_->currentRow());
  }
  return caption + "の 選択";
}

void TSELECTF::Opened() {
  if (!problem_.empty()) app_.dialogs.Message(problem_);
  conventions_->SpeakLater(OpeningText());
}

void TSELECTF::ListBox1Enter() {
  const int row = listBox1_->currentRow();
  // The row is tested first because currentItem() is null without one. A current item can also be
  // deselected, and Enter then does nothing.
  if (row < 0 || !listBox1_->currentItem()->isSelected()) return;
  if (mode_ == "単語リスト") {
    conventions_->CloseConfirmed(ItemText(row));
  } else if (mode_ == "データコピー") {
    // Row 0 is firstDate_ and each row is one day later, so the date is computed rather than read
    // back from the item's text.
    conventions_->CloseConfirmed(std::to_string(AddDays(firstDate_, row)));
  } else if (mode_ == "定義ソート") {
    // With A, B, C and B current, choosing A asks "B 現在の位置をA の上に移動しますか", and a Yes stores idNo 1.
    const std::string question =
        ItemText(current_) + (row < current_ ? "を" : "を ") + ItemText(row) + "に移動しますか";
    // A No leaves the window open with idNo untouched, so another place can be picked.
    if (!app_.dialogs.YesNo(question)) return;
    app_.session.inputData.idNo = row + 1;
    conventions_->CloseConfirmed(kChanged);
  }
}

}  // namespace tesma

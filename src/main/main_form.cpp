// TForm1: construction, the menu bar, the dispatch of menu items, and the window's events.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "context/app_context.h"
#include "main/mainPF.h"
#include "main/main_grid_delegate.h"
#include "main/main_grid_model.h"
#include "main/main_grid_scroll_bar.h"
#include "main/main_grid_view.h"
#include "main/main_menu.h"
#include "main/menu_owners.h"
#include "speech/display_scheme.h"
#include "speech/grid_reading.h"
#include "speech/speaking_menus.h"
#include "speech/window_conventions.h"

namespace tesma {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

// What the main window offers the handlers of registered menu owners.
class MainMenuHost final : public MenuHost {
 public:
  explicit MainMenuHost(TForm1& form) : form_(form) {}
  AppContext& App() override { return form_.App(); }
  QWidget& Window() override { return form_; }
  void RereadView() override { form_.DataSQLSet(); }
  void ReloadDefinitions() override { form_.DefinitionsChanged(); }
  void ReadTitleAndRow(const std::string& leadIn = {}) override { form_.ReadTitleAndRow(leadIn); }
  void CopyBufferChanged() override { form_.Check_countCon(); }
  void CountTrash() override { form_.CountTrash(); }
  void Close() override { form_.close(); }

 private:
  TForm1& form_;
};

TForm1::TForm1(AppContext& app, MainWindowHooks hooks, QWidget* parent)
    : QMainWindow(parent), app_(app), hooks_(std::move(hooks)), menuHost_(std::make_unique<MainMenuHost>(*this)) {
  setWindowTitle(QStringLiteral("テスマ2"));
  setObjectName(QStringLiteral("Form1"));

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  grid1_ = new MainGridView(central);
  grid1_->setObjectName(QStringLiteral("Grid1"));
  ViewListSetUp();
  model_ = new MainGridModel(*this, grid1_);
  grid1_->setModel(model_);
  grid1_->setItemDelegate(new MainGridDelegate(grid1_));
  DrawInBands(*grid1_->verticalScrollBar());
  PrepareGrid(grid1_);
  // The grid takes no typed text: the input method stays off while a cell is current.
  grid1_->setAttribute(Qt::WA_InputMethodEnabled, false);
  grid1_->horizontalHeader()->setHighlightSections(false);
  grid1_->setAccessibleName(QStringLiteral("データ表"));
  memo1_ = new QPlainTextEdit(central);
  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setTabChangesFocus(true);
  memo1_->setAccessibleName(QStringLiteral("メモ"));
  layout->addWidget(grid1_, 4);
  layout->addWidget(memo1_, 1);
  setCentralWidget(central);

  conventions_ = new WindowConventions(this, app_.Window());
  // The grid's keys and focus are the main window's own (see eventFilter); the memo pane follows the
  // common text-field conventions with the main window's focus text.
  conventions_->AddMemo(memo1_, "メモ");
  conventions_->SetFocusText(
      memo1_, [this] { return app_.store.DisplayNameOf("memo") + " " + memo1_->toPlainText().toStdString(); });
  conventions_->SetEscapeCloses(false);
  conventions_->SetAnnounceOnActivation(false);

  BuildMenus();
  AttachSpeakingMenus(*menuBar(), app_.speech);

  connect(grid1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            if (current.row() != previous.row()) MemoShowRow(current.row() + 1);
            if (current.column() != previous.column()) UpdateUrlItem();
          });
  widthTimer_.setSingleShot(true);
  widthTimer_.setInterval(300);
  connect(&widthTimer_, &QTimer::timeout, this, [this] { Guard([this] { Grid1EndColumnSize(); }); });
  connect(grid1_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (!applyingWidths_ && ready_) widthTimer_.start();
  });
  qApp->installEventFilter(this);
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  // The grid asks this window for its texts until it is gone, so it goes before the window's state.
  delete conventions_;
  conventions_ = nullptr;
  delete takeCentralWidget();
}

QAction* TForm1::Action(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

QMenu* TForm1::Menu(const std::string& name) const {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

int TForm1::ZoomLevel() const { return app_.shared.display.zoomLevel; }

bool TForm1::OwnerBuilt(const std::string& owner) const {
  static const std::set<std::string> built = {"main",      "datasets",        "repair", "my_calendar",
                                              "selection", "external_editor", "entry",  "word_list"};
  return built.count(owner) > 0 || ProgramMenuOwners().Find(owner) != nullptr;
}

void TForm1::BuildMenus() {
  for (const MenuItemSpec& item : MainMenuItems()) AddMenuItem(item);
  for (const MenuItemSpec* item : ProgramMenuOwners().AddedItems()) {
    if (!FindMenuItem(item->name) && !Action(item->name)) AddMenuItem(*item);
  }
  SetCaption("Verinfo", VersionCaption(kProgramVersion, kReleaseDateText));
}

void TForm1::AddMenuItem(const MenuItemSpec& item) {
  if (item.kind == MenuItemKind::Generated) return;
  std::string caption = InitialCaption(item, viewKind_);
  if (item.kind == MenuItemKind::Menu) {
    QMenu* menu = nullptr;
    if (*item.parent == '\0') {
      menu = menuBar()->addMenu(Q(caption));
    } else {
      QMenu* parentMenu = Menu(item.parent);
      if (!parentMenu) return;
      menu = parentMenu->addMenu(Q(caption));
    }
    menu->setObjectName(QString::fromUtf8(item.name));
    menus_[item.name] = menu;
    // A submenu is reached through the action that opens it.
    actions_[item.name] = menu->menuAction();
    if (!OwnerBuilt(item.owner)) menu->menuAction()->setEnabled(false);
    return;
  }
  QMenu* parentMenu = Menu(item.parent);
  if (!parentMenu) return;
  QAction* action = parentMenu->addAction(Q(caption));
  action->setObjectName(QString::fromUtf8(item.name));
  if (*item.checkGroup != '\0') {
    action->setCheckable(true);
    // One of n: choosing the item that is already checked must leave it checked.
    CheckGroup(item.checkGroup)->addAction(action);
  }
  if (*item.shortcut != '\0') action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
  action->setEnabled(OwnerBuilt(item.owner));
  action->setVisible(!item.hiddenAtStart);
  actions_[item.name] = action;
  const MenuItemSpec* spec = &item;
  connect(action, &QAction::triggered, this, [this, spec] { Guard([this, spec] { OnMenu(*spec); }); });
}

QActionGroup* TForm1::CheckGroup(const std::string& prefix) {
  QActionGroup*& group = checkGroups_[prefix];
  if (!group) {
    group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  }
  return group;
}

void TForm1::ClearMenu(QMenu& menu) {
  for (QAction* old : menu.actions()) {
    actions_.erase(old->objectName().toStdString());
    menu.removeAction(old);
    delete old;
  }
}

void TForm1::SetItemEnabled(const std::string& name, bool on) {
  QAction* action = Action(name);
  if (!action) return;
  const MenuItemSpec* spec = FindMenuItem(name);
  if (!spec) spec = ProgramMenuOwners().FindAddedItem(name);
  // Items of modules that are not part of the program stay disabled whatever the state says.
  if (spec && !OwnerBuilt(spec->owner)) on = false;
  action->setEnabled(on);
}

bool TForm1::ItemEnabled(const std::string& name) const {
  QAction* action = Action(name);
  return action && action->isEnabled();
}

void TForm1::SetItemVisible(const std::string& name, bool on) {
  if (QAction* action = Action(name)) action->setVisible(on);
}

void TForm1::SetCaption(const std::string& name, const std::string& caption) {
  if (QAction* action = Action(name)) action->setText(Q(caption));
}

void TForm1::MenuCheckCon(const std::string& prefix, int value) {
  for (const auto& [name, action] : actions_) {
    if (!StartsWith(name, prefix) || !action->isCheckable()) continue;
    std::string rest = name.substr(prefix.size());
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) continue;
    action->setChecked(std::stoi(rest) == value);
  }
}

void TForm1::OnMenu(const MenuItemSpec& item) {
  const std::string name = item.name;
  const std::string group = item.checkGroup;
  const int tag = item.tag;
  if (const MenuOwner* owner = ProgramMenuOwners().Find(item.owner); owner && owner->handler) {
    return owner->handler(*menuHost_, item);
  }
  if (group == "hyoji") return HyuojiClick(tag);
  if (group == "week") return WeekClick(tag);
  if (group == "color") return ColorClick(tag);
  if (group == "kakudai") return KakudaiClick(tag);
  if (group == "SyukeiTuki") return SyukeiTukiClick(tag);
  if (group == "SyosaiYomi") return SyosaiYomiClick(tag);
  if (group == "FMsg") return FirstMsgClick(tag);
  if (group == "mycalender") return mycalenderChkClick(tag);
  if (group == "ScreenReader") return ScreenReaderClick(tag);
  if (name == "exit1") {
    close();
    return;
  }
  if (StartsWith(name, "searthen")) return SeartHensyuCon(tag);
  if (name == "file1" || name == "file2" || name == "file3") return HensyuCon(tag);
  if (name == "tangog") return TangoCon();
  if (name == "EditOpen1" || name == "EditOpen2") return EditMemoCon(tag);
  if (name == "kan2") return EditerSetCon();
  if (name == "file6") return HensyuCon(kNewDataSetTag);
  if (name == "D1") return D1Click();
  if (name == "Menteg") return menteClick();
  if (name == "calender2") return CalenderClick(2);
  if (StartsWith(name, "hizukehen")) return HizukeJunpCon(tag);
  if (name == "J1" || name == "J2") return PageUpDownHizukeIdo(name == "J1" ? -1 : 1, false);
  if (name == "J3" || name == "J4") return PageUpDownHizukeIdo(name == "J3" ? -1 : 1, true);
  if (name == "J5" || name == "J6") return Touroku_Hizuke_Move(name == "J5" ? -1 : 1);
}

void TForm1::Guard(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    app_.dialogs.Message(e.what());
  }
}

void TForm1::Announce(const std::string& text) { conventions_->SpeakLater(text); }

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (started_) return;
  started_ = true;
  // The sequence runs once, after the window is on the screen, so its message boxes have an owner.
  QTimer::singleShot(0, this, [this] { StartUp(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  ready_ = false;
  app_.session.mainKeysActive = false;
  if (app_.session.autoBackupOn && hooks_.autoBackup) Guard(hooks_.autoBackup);
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // PageUp and PageDown belong to the main window wherever the focus is, while it is free for input.
    // A message box or an open menu has the keys to itself; the period must not move under a question.
    if ((key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) && app_.session.mainKeysActive &&
        !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
      bool handled = false;
      Guard([&] { handled = PageKey(key); });
      if (handled) return true;
    }
    // Every key of the grid and the memo pane is seen here first.
    if (watched == grid1_ || watched == memo1_) {
      bool swallow = false;
      Guard([&] { swallow = KeyDown(static_cast<QWidget*>(watched), key); });
      if (swallow) return true;
    }
  } else if (event->type() == QEvent::FocusIn && watched == grid1_) {
    // The grid taking the focus back when a box or a menu closes is no move of the user's: what the
    // operation said stands.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      Guard([this] { ControlEnter(grid1_); });
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace tesma

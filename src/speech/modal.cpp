/*
 * Shows a window modally and returns when it is closed. OpenModal passes the window to the current
 * runner: normally one that waits in an event loop, or, within a ScopedModalRunner, another such
 * as ScriptedModals, which drives windows with prepared functions.
 */
#include "speech/modal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace tesma {
namespace {

// Ends a nested event loop when the watched window is hidden or destroyed.
class CloseWatch : public QObject {
 public:
  CloseWatch(QWidget& window, QEventLoop& loop) : window_(&window), loop_(loop) {
    window.installEventFilter(this);
    // A destroyed window may send no Hide the filter could see, so the loop is also ended from
    // here.
    connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
  }
  ~CloseWatch() override {
    if (window_) window_->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Hide) loop_.quit();
    // The event is just observed and still reaches the window.
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QEventLoop& loop_;
};

class ExecRunner : public ModalRunner {
 public:
  void Run(QWidget& window) override {
    if (auto* dialog = qobject_cast<QDialog*>(&window)) {
      dialog->exec();
      return;
    }
    QPointer<QWidget> guard(&window);
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    CloseWatch watch(window, loop);
    window.show();
    // The window may have been hidden or destroyed while being shown; entering the loop then would
    // wait for a Hide already past.
    if (guard && guard->isVisible()) loop.exec(QEventLoop::DialogExec);
  }
};

ExecRunner execRunner;
ModalRunner* currentRunner = &execRunner;

std::string TitleOf(const QWidget& window) {
  std::string title = window.windowTitle().toStdString();
  return title.empty() ? window.metaObject()->className() : title;
}

}  // namespace

void OpenModal(QWidget& window) { currentRunner->Run(window); }

ScopedModalRunner::ScopedModalRunner(ModalRunner& runner) : previous_(currentRunner) { currentRunner = &runner; }
// Scopes must end in the reverse of the order they began, as nested blocks do.
ScopedModalRunner::~ScopedModalRunner() { currentRunner = previous_; }

void ScriptedModals::Run(QWidget& window) {
  if (scripts_.empty()) {
    unexpected_.push_back(TitleOf(window));
    return;
  }
  Script script = std::move(scripts_.front());
  // Removed before it runs, so a window opened by the script gets the next one.
  scripts_.pop_front();
  QPointer<QWidget> guard(&window);
  window.setWindowModality(Qt::ApplicationModal);
  window.show();
  window.activateWindow();
  QDeadlineTimer deadline(2000);
  // Waits at most 2000 ms for activation, then runs the script anyway.
  while (guard && !guard->isActiveWindow() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  if (guard) script(*guard);
  QCoreApplication::processEvents();
  if (guard && guard->isVisible()) {
    leftOpen_.push_back(TitleOf(*guard));
    guard->hide();
  }
}

}  // namespace tesma

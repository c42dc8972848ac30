/*
 * Shows the gathered schedule in a maximised text pane and runs the gathering that leads to it.
 * ShowTodaysSchedule has RunTodaysSchedule write the text to a file and hands the file's path to
 * the window through OpenWindow; the constructor takes the path from ReturnText, loads the text
 * into the pane and asks for the focus there.
 */
#include "help/first_view_form.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common/tesma_error.h"
#include "common/text_file.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "help/todays_schedule.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {

TFirstViewF::TFirstViewF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  // Copied before the clear below, which would otherwise lose the path. The text is loaded whole
  // further down, so the pane does not need the file once it is built.
  const std::filesystem::path file = app_.ReturnText();
  app_.ReturnText().clear();
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("本日の予定");
  c.SetFirstPrefix({});

  WindowBuilder form(c, WindowBuilder::Layout::None);
  memo1_ = form.Memo({.caption = "本日の予定", .name = "Memo1", .label = false});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo1_);
  // What is typed is never kept; the pane is for moving through the text.
  memo1_->setPlainText(
      QString::fromStdString(ReadTextFile(file)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  c.SetFocusText(memo1_, [this] { return memo1_->toPlainText().toStdString(); });
  resize(800, 600);
  setWindowState(windowState() | Qt::WindowMaximized);
  c.FocusOnOpen(memo1_);
}

void ShowTodaysSchedule(AppContext& app, QWidget* parent) {
  MainKeysOff keys(app);
  try {
    RunTodaysSchedule(app.store, app.dialogs, app.session.today, [&](const std::filesystem::path& file) {
      OpenWindow<TFirstViewF>(app, {.given = file.string()}, parent);
    });
  } catch (const TesmaError& e) {
    // The schedule is a courtesy of the start-up; the program goes on without it.
    app.dialogs.Message(e.what());
  }
}

}  // namespace tesma

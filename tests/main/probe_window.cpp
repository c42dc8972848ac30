/*
 * Builds a one-field dialog and registers the same handler with the main menu for two owners.
 * Choosing an item of either owner runs OpenProbe, which opens the dialog and copies the item's
 * tag and the answer into the one log that LastProbe returns. The dialog takes its first text from
 * ReturnText while it is constructed.
 */
#include "probe_window.h"

#include <QLineEdit>

#include "context/app_context.h"
#include "context/open_window.h"
#include "main/menu_owners.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {

TProbeF::TProbeF(AppContext& app, QWidget* parent) : QDialog(parent), mode_(app.OpenMode()) {
  conventions_ = new WindowConventions(this, app.Window());
  conventions_->SetTitle("試験画面");
  WindowBuilder form(*conventions_);
  edit1_ = form.Edit({.caption = "値", .name = "Edit1", .labelName = "Label1"});
  edit1_->setText(QString::fromStdString(std::exchange(app.ReturnText(), {})));
  conventions_->SetEnterAction([this] { conventions_->CloseConfirmed(kChanged); });
  conventions_->FocusOnOpen(edit1_);
}

ProbeLog& LastProbe() {
  // Made on the first call and kept for the whole process, so calls goes on counting across tests.
  static ProbeLog log;
  return log;
}

namespace {

void OpenProbe(MenuHost& host, const MenuItemSpec& item) {
  WindowAnswer answer = OpenWindow<TProbeF>(host.App(), {.mode = "試験", .given = "初期値"}, &host.Window());
  ProbeLog& log = LastProbe();
  log.tag = item.tag;
  log.changed = answer.Changed();
  log.text = answer.text;
  ++log.calls;
  // Only a changed answer rereads the view; title and row are read either way.
  if (answer.Changed()) host.RereadView();
  host.ReadTitleAndRow();
}

// A new item of its own under ファイル, and an item the menu table already lists for a module that
// registers later.
const MenuOwnerRegistration kProbeMenu{{.owner = TProbeF::kOwner,
                                        .items = {{.name = TProbeF::kItemName,
                                                   .caption = "試験画面を開く(&Q)",
                                                   .tag = 42,
                                                   .parent = "file0",
                                                   .owner = TProbeF::kOwner}},
                                        .handler = OpenProbe}};
const MenuOwnerRegistration kTrashMenu{{.owner = TProbeF::kTrashOwner, .handler = OpenProbe}};

}  // namespace
}  // namespace tesma

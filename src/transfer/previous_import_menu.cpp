// The main window's items for the previous version's data: the exporter Quorex started and waited for,
// and tesma1dat.txt imported into the current or a new data set, after which the program ends.

#include <QWidget>

#include "context/app_context.h"
#include "context/open_window.h"
#include "main/menu_owners.h"
#include "main/sinki_data_sakusei_form.h"
#include "transfer/import_commands.h"

namespace tesma {
namespace {

constexpr int kHenkanTag = 0;
constexpr int kNewDataSetTag = 2;

void Tesma1Click(MenuHost& host, const MenuItemSpec& item) {
  AppContext& app = host.App();
  if (item.tag == kHenkanTag) {
    MainKeysOff off(app);
    // Quorex writes its file where this program reads it, also for a data folder of the command line.
    // A failure to start it is not reported: the import then says that the file is missing.
    app.shell.Run((app.paths.ProgramFolder() / "Quorex").string(), {"--data-dir", app.paths.UserFolder().string()}, 3);
    host.ReadTitleAndRow();
    return;
  }
  NewDataSetRunner newDataSet;
  if (item.tag == kNewDataSetTag) {
    newDataSet = [&] { return OpenWindow<TSinkiDataSakuseiF>(app, {}, true, &host.Window()).Changed(); };
  }
  if (Tesma1InportCon(app.store, app.dialogs, newDataSet) == ImportOutcome::Imported) {
    // The next start reads everything afresh.
    host.Window().close();
    return;
  }
  host.ReadTitleAndRow();
}

const MenuOwnerRegistration kPreviousImportMenu{{.owner = "previous_import", .handler = Tesma1Click}};

}  // namespace
}  // namespace tesma

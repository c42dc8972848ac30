#include "entry/tango_list.h"

#include <utility>

#include "common/text_file.h"
#include "context/app_context.h"
#include "entry/select_form.h"
#include "entry/word_list.h"
#include "speech/modal.h"

namespace tesma {

void TangoEditCon(AppContext& app) {
  const std::filesystem::path file = WordListFile(app.paths);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) WriteFileAtomic(file, {});
  app.shell.Open((app.paths.UserFileLocation(kWordListFileName) / kWordListFileName).string());
}

std::string TangoistOpen(AppContext& app, QWidget* parent) {
  const std::optional<std::vector<std::string>> words = ReadWordList(WordListFile(app.paths));
  if (!words) {
    app.dialogs.Message(kNoWordFileText);
    return {};
  }
  if (words->empty()) {
    app.dialogs.Message(kNoWordDataText);
    return {};
  }
  // The choice window answers through the shared OpenMode and ReturnText; the window that asked gets
  // its own values of both back.
  struct Borrowed {
    AppContext& app;
    std::string openMode = std::exchange(app.OpenMode(), "単語リスト");
    std::string returnText = std::exchange(app.ReturnText(), {});
    ~Borrowed() {
      app.OpenMode() = std::move(openMode);
      app.ReturnText() = std::move(returnText);
    }
  } borrowed{app};
  TSELECTF window(app, parent);
  OpenModal(window);
  return app.ReturnText();
}

}  // namespace tesma

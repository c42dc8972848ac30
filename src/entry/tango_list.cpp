/*
 * Opens the word file in the desktop's editor, or lets one of its lines be picked in the choice
 * window.
 */
#include "entry/tango_list.h"

#include <utility>

#include "common/text_file.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "entry/select_form.h"
#include "entry/word_list.h"
#include "speech/modal.h"

namespace tesma {

void TangoEditCon(AppContext& app) {
  const std::filesystem::path file = WordListFile(app.paths);
  std::error_code ec;
  // Only an absent file is written, so existing words are kept.
  if (!std::filesystem::exists(file, ec)) WriteFileAtomic(file, {});
  app.shell.Open((app.paths.UserFileLocation(kWordListFileName) / kWordListFileName).string());
}

std::string TangoistOpen(AppContext& app, QWidget* parent) {
  // This read only decides whether the window is worth opening; TSELECTF reads the file again for
  // its items.
  const std::optional<std::vector<std::string>> words = ReadWordList(WordListFile(app.paths));
  if (!words) {
    app.dialogs.Message(kNoWordFileText);
    return {};
  }
  if (words->empty()) {
    app.dialogs.Message(kNoWordDataText);
    return {};
  }
  // The window that asked gets its own OpenMode and ReturnText back.
  return OpenWindow<TSELECTF>(app, {.mode = "単語リスト"}, parent).text;
}

}  // namespace tesma

// TForm1: an entry's memo handed to the user's own text editor, and the editor settings window.

#include <QPlainTextEdit>

#include "common/text.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "entry/edit_set_form.h"
#include "entry/external_editor.h"
#include "entry/main_input_form.h"
#include "entry/tango_list.h"
#include "main/mainPF.h"
#include "speech/modal.h"
#include "speech/window_conventions.h"

namespace tesma {

void TForm1::EditMemoCon(int mode) {
  if (ViewCount() == 0) return;
  const int row = CurrentRow();
  // Grid rows count from 1 and the list from 0, so row 1 reads index 0. The entry is held as a
  // copy, so its idNo outlasts the Forget below.
  const ItiranType entry = viewList_.At(row - 1).entry;
  std::optional<std::string> edited;
  {
    MainKeysOff off(app_);
    edited = EditInExternalEditor(app_, mode == kEditMemo ? EditorMode::Edit : EditorMode::View, entry.Memo);
  }
  // An empty optional writes nothing, but a memo edited down to an empty string is still stored.
  if (mode == kEditMemo && edited) {
    // The memo and the reading of its start are one write.
    if (app_.store.WriteMemo(entry.idNo, *edited)) {
      // The pane shows the memo as stored.
      viewList_.Forget();
      // The current row has not changed, so the grid's currentChanged signal will not refresh the
      // pane.
      MemoShowRow(row);
    }
  }
  ReadTitleAndRow();
}

void TForm1::EntryCon(int tag) {
  const bool other = viewKind_ == kWeekView || viewKind_ == kMonthView || viewKind_ == kYearView;
  if (tag == kAddTag && other) {
    app_.dialogs.Message("週間、月間、年間表示の時は追加が出来ません");
  } else if (tag == kAddTag || ViewCount() > 0) {
    ItiranType& input = app_.session.inputData;
    // The session's input entry is shared and outlives this call; clearing it keeps an earlier
    // entry's fields out of a new one.
    input = ItiranType{};
    if (tag == kAddTag) {
      input.timeline = viewRange_.first;
    } else {
      input = viewList_.At(CurrentRow() - 1).entry;
      input.marked = false;
    }
    EntryWindowHooks hooks;
    hooks.openHelp = app_.openHelp;
    hooks.editMemo = [this](const std::string& memo, bool readOnly) {
      return EditInExternalEditor(app_, readOnly ? EditorMode::View : EditorMode::Edit, memo);
    };
    // The tag picks the window's mode word: kCorrectTag, 2, gives "訂正". The view is reread only
    // when the window reports true.
    if (RunEntryWindow(app_, this, FieldOf("追加,訂正,閲覧", tag), std::move(hooks))) DataSQLSet();
  }
  ReadTitleAndRow();
}

void TForm1::TangoCon() {
  TangoEditCon(app_);
  ReadTitleAndRow();
}

void TForm1::EditerSetCon() {
  OpenWindow<TEditSetF>(app_, {}, app_.openHelp, this);
  GridYmiage(CaptionHyojiStr(), CurrentRow(), 0);
}

}  // namespace tesma

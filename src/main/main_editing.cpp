// TForm1: an entry's memo handed to the user's own text editor, and the editor settings window.

#include <QPlainTextEdit>

#include "context/app_context.h"
#include "entry/edit_set_form.h"
#include "entry/external_editor.h"
#include "main/mainPF.h"
#include "speech/modal.h"
#include "speech/window_conventions.h"

namespace tesma {

void TForm1::EditMemoCon(int mode) {
  if (ViewCount() == 0) return;
  const int row = CurrentRow();
  ItiranType& entry = viewEntries_[static_cast<std::size_t>(row - 1)];
  std::optional<std::string> edited;
  {
    MainKeysOff off(*this);
    edited = EditInExternalEditor(app_, mode == 2 ? EditorMode::Edit : EditorMode::View, entry.Memo);
  }
  if (mode == 2 && edited) {
    TableCursor& table = app_.store.Table();
    table.Open("YoteiTable");
    if (table.Locate("idNo", Value(entry.idNo))) {
      table.Edit();
      table.SetField("Memo", Value(*edited));
      table.Post();
      entry.Memo = *edited;
      MemoShowRow(row);
    }
    table.Close();
  }
  ReadTitleAndRow();
}

void TForm1::EditerSetCon() {
  {
    MainKeysOff off(*this);
    TEditSetF window(app_, hooks_.openHelp, this);
    OpenModal(window);
  }
  GridYmiage(CaptionHyojiStr(), CurrentRow(), 0);
}

}  // namespace tesma

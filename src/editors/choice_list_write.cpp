#include "editors/choice_list_write.h"

#include "store/engine.h"

namespace tesma {

void WriteChoiceList(Connection& db, int listNumber, const std::vector<ChoiceRow>& rows) {
  db.Begin();
  try {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const ChoiceRow& row = rows[r];
      if (row.text.empty()) continue;
      const Params values = {
          Value(row.text),  Value(static_cast<int>(r) + 1), Value(row.shown ? 1 : 0), Value(row.key), Value(row.id),
          Value(listNumber)};
      if (db.Execute("UPDATE SelectTable SET SelectStr=?, SortNo=?, HyojiChk=?, key=? WHERE id=? AND selectSyu=?",
                     values) == 0) {
        db.Execute(
            "INSERT INTO SelectTable (SelectStr, SortNo, HyojiChk, key, id, selectSyu) VALUES (?, ?, ?, ?, ?, ?)",
            values);
      }
    }
    db.Commit();
  } catch (...) {
    db.Rollback();
    throw;
  }
}

}  // namespace tesma

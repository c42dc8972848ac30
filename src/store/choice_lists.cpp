/*
 * Keeps three in-memory lists, each opening with a placeholder that rows from the table are
 * appended behind, so lookups by id need no database access.
 */
#include "store/choice_lists.h"

#include "common/text.h"
#include "store/engine.h"

namespace tesma {

void ChoiceLists::Reset() {
  for (int n = 0; n < 3; ++n) {
    SelectType placeholder;
    placeholder.listNumber = n + 1;
    placeholder.text = kNoChoice;
    placeholder.shown = true;
    lists_[static_cast<std::size_t>(n)] = {placeholder};
  }
}

void ChoiceLists::Load(Connection& connection) {
  // Clearing first keeps a second load from doubling the items; if the query throws, only the
  // placeholders remain.
  Reset();
  Rows rows = connection.Select("SELECT * FROM SelectTable WHERE selectSyu>0 ORDER BY selectSyu,id");
  for (; !rows.Eof(); rows.Next()) {
    auto list = VariantInt(rows.Field("selectSyu"), 0);
    // The query lets numbers above 3 through, and they would index past the array.
    if (list < 1 || list > 3) continue;
    SelectType item;
    item.id = static_cast<std::int32_t>(VariantInt(rows.Field("id"), 0));
    item.listNumber = static_cast<int>(list);
    item.text = VariantText(rows.Field("SelectStr"), "");
    item.key = VariantText(rows.Field("key"), "");
    item.shown = VariantInt(rows.Field("HyojiChk"), 0) != 0;
    lists_[static_cast<std::size_t>(list - 1)].push_back(std::move(item));
  }
}

const std::vector<SelectType>& ChoiceLists::List(int listNumber) const {
  // Static, because the returned reference must outlive the call.
  static const std::vector<SelectType> none;
  if (listNumber < 1 || listNumber > 3) return none;
  return lists_[static_cast<std::size_t>(listNumber - 1)];
}

std::string ChoiceLists::ChoiceText(int listNumber, std::int64_t id) const {
  // Id 0 finds the placeholder first, so it gives kNoChoice for lists 1 to 3.
  for (const auto& item : List(listNumber))
    if (item.id == id) return item.text;
  return {};
}

}  // namespace tesma

/*
 * Works out which condition controls the extraction window needs, how wide they are, and which
 * choice an access key selects. Every width comes from a list of eight numbers, one per zoom
 * level, that WidthAt reads.
 */
#include "extraction/condition_rows.h"

#include <algorithm>

#include "common/text.h"

namespace tesma {
namespace {

constexpr char kChoiceWidths[] = "140,180,220,250,280,300,450,600";

// The level is held within 1..8 because each list has eight numbers: 0 is taken as 1 and 9 as 8.
int WidthAt(std::string_view widths, int zoomLevel) { return NumberOf(FieldOf(widths, std::clamp(zoomLevel, 1, 8))); }

}  // namespace

int ConditionWidthOf(std::string_view fieldName, int zoomLevel) {
  const ConditionKind kind = ConditionKindOf(fieldName);
  if (kind == ConditionKind::Time) return WidthAt("64,90,120,150,170,190,250,300", zoomLevel);
  if (kind == ConditionKind::Choice) return WidthAt(kChoiceWidths, zoomLevel);
  if (kind == ConditionKind::Number) return WidthAt("50,52,53,64,80,120,160,180", zoomLevel);
  if (kind == ConditionKind::Date) return WidthAt("120,150,200,250,312,407,580,697", zoomLevel);
  return WidthAt("65,64,64,64,64,64,64,700", zoomLevel);
}

int MethodListWidth(int zoomLevel) { return WidthAt(kChoiceWidths, zoomLevel); }

std::vector<ConditionRowSpec> ConditionRowsOf(const DefinitionTable& definitions, int zoomLevel) {
  std::vector<ConditionRowSpec> rows;
  for (const TeigiType& d : definitions) {
    if (!d.extraction) continue;
    rows.push_back(
        {d.fieldName, d.displayName, ConditionKindOf(d.fieldName), d.imeOn, ConditionWidthOf(d.fieldName, zoomLevel)});
  }
  return rows;
}

int ChoicePositionByKey(const std::vector<SelectType>& list, int position, std::string_view keyText) {
  const int count = static_cast<int>(list.size());
  // An empty key is refused here, as it would otherwise select the first item that has no key.
  if (count == 0 || keyText.empty()) return -1;
  // List index i (0-based) is drop-down position i: index 0, "登録なし", is not offered.
  int start = position <= 0 ? 1 : position + 1;
  if (start >= count) start = 0;
  auto search = [&](int from) {
    for (int i = from; i < count; ++i)
      if (list[static_cast<std::size_t>(i)].key == keyText) return i;
    return -1;
  };
  int found = search(start);
  // The second pass takes in the whole list, the selected item too. With five items and position 2
  // it looks at 3 and 4, then at 0 to 4, so a key that only item 2 has selects it again.
  if (found < 0 && start > 0) found = search(0);
  return found;
}

}  // namespace tesma

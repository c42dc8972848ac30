#pragma once

// The condition rows of the extraction window as data: which definitions give a row, of what kind and
// how wide, and choosing in a choice row by access key.

#include <string>
#include <string_view>
#include <vector>

#include "extraction/extraction_run.h"
#include "store/choice_lists.h"
#include "store/definitions.h"

namespace tesma {

struct ConditionRowSpec {
  std::string fieldName;
  std::string caption;  // the definition's display name
  ConditionKind kind = ConditionKind::None;
  bool imeOn = false;
  int width = 0;  // of each edit or of the drop-down list, by the zoom level
};

// One row per definition with the extraction flag, in definition order. A row of kind None has its
// caption only.
std::vector<ConditionRowSpec> ConditionRowsOf(const DefinitionTable& definitions, int zoomLevel);
// The width of a row's control at zoom level 1..8.
int ConditionWidthOf(std::string_view fieldName, int zoomLevel);
// The width of the method list "抽出方法".
int MethodListWidth(int zoomLevel);

// The drop-down position (0 "抽出なし", k the list's item k + 1) that the access key keyText selects
// from position over the whole list, whether the item is offered or not: the search starts after the
// selected item (at the list's second item for "抽出なし") and wraps to the list's start; -1 when no
// item has that key.
int ChoicePositionByKey(const std::vector<SelectType>& list, int position, std::string_view keyText);

}  // namespace tesma

#pragma once

// Writing one choice list of the editor's grid into SelectTable: every row in one transaction, so that
// the list is either as it was or as registered, whatever stops the program.

#include <string>
#include <vector>

namespace tesma {

class Connection;

struct ChoiceRow {
  // The item's id (its row number when it was added).
  int id = 0;
  std::string text = {};
  bool shown = true;
  std::string key = {};
};

// Updates the row of each item (selectSyu = listNumber, id) or appends one, with SortNo := its position
// from 1. Rows without text are the empty row of a list that has no item yet and are left out. Other
// lists and the password row are not touched. Throws TesmaError; nothing is written then.
void WriteChoiceList(Connection& db, int listNumber, const std::vector<ChoiceRow>& rows);

}  // namespace tesma

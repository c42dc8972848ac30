#pragma once

// The trash of a data set: entries whose DelChk is set stay in YoteiTable until they are put back or
// deleted for good. Each operation over many entries is one transaction: it changes every entry or,
// when one statement fails, none.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/choice_lists.h"
#include "store/definitions.h"
#include "store/entry_record.h"

namespace tesma {

class Connection;

// Every entry in the trash, in table order. Throws TesmaError.
std::vector<ItiranType> ReadTrash(Connection& connection);
int CountTrash(Connection& connection);
// Clears DelChk of the entries with those ids; an id that is gone or not in the trash changes nothing.
// Returns the number of entries put back. Throws TesmaError, having changed nothing.
int PutBack(Connection& connection, const std::vector<std::int32_t>& ids);
// Removes the entries with those ids that lie in the trash (a live entry is never removed here).
// Returns the number removed. Throws TesmaError, having removed nothing.
int DeleteForGood(Connection& connection, const std::vector<std::int32_t>& ids);

// The trash list's columns: every definition but the last (the memo).
DefinitionTable DustColumns(const DefinitionTable& definitions);
// "no" followed by the field name of each column: the signature of the stored column widths.
std::string DustColumnKeys(const DefinitionTable& definitions);
// The text of a cell of the trash list for a field (any letter case).
std::string DustCellText(std::string_view field, const ItiranType& entry, const ChoiceLists& choices);
enum class DustAlignment { Left, Center, Right };
DustAlignment DustAlignmentOf(std::string_view field);

}  // namespace tesma

#pragma once

// What the extraction result list reads and writes, without its window: the dates that have marked
// entries, the marked entries of one date or of all, moving entries to the trash, and the caption.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/choice_lists.h"
#include "store/definitions.h"
#include "store/engine.h"
#include "store/entry_record.h"

namespace tesma {

// The distinct dates of the marked entries, ascending. Entries moved to the trash since the run keep
// their mark, so their dates stay (the list shows such a date empty until the user pages on).
std::vector<std::int32_t> ExtractedDates(Connection& db);

// The marked entries not in the trash, of one date or of all, in date order (then start time, then
// the order they were made in).
Rows ExtractedRows(Connection& db, std::optional<std::int32_t> date);

// The same as entries (null as empty or 0).
std::vector<ItiranType> ExtractedEntries(Connection& db, std::optional<std::int32_t> date);
// One entry by id; nullopt when there is none.
std::optional<ItiranType> EntryById(Connection& db, std::int64_t idNo);

// Moves the entries with these ids to the trash, all or none. Returns how many it moved.
int MoveToTrash(Connection& db, const std::vector<std::int64_t>& ids);

// "抽出結果 " and the date part: the shown date ("登録日表示"), or the only date or the first and the
// last date ("一覧表示"); each date in the 年月日 form with its weekday and "曜". Empty dates give
// the bare "抽出結果 ".
std::string ExtractionDatePart(const std::vector<std::int32_t>& dates, bool listForm, std::size_t position);
// The window caption: the date part, a blank, the number shown and "件".
std::string ExtractionCaption(const std::vector<std::int32_t>& dates, bool listForm, std::size_t position,
                              int shownCount);

// The grid's visible columns: "no", then every field flagged for extraction except the memo, in
// definition order, each with its header (the display name; "No" for the first).
struct ListColumn {
  std::string field;
  std::string header;
};
std::vector<ListColumn> ExtractionColumnsOf(const DefinitionTable& definitions);
// The signature the column widths are stored under: the fields joined by commas.
std::string ColumnKeysOf(const std::vector<ListColumn>& columns);

// The text of an entry's cell in a data column ("timeline" as 2008/4/1(火), times as stored, choices as
// the text of the item with the stored id).
std::string ListCellText(std::string_view field, const ItiranType& entry, const ChoiceLists& choices);
// What a cell says: header, a blank and the date in the 年月日 form, a time as hours and minutes, or
// the cell text.
std::string ListCellReading(std::string_view header, std::string_view field, std::string_view cellText,
                            const ItiranType& entry);

}  // namespace tesma

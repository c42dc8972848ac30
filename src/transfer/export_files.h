#pragma once

// Text and CSV export: the value of each field, the period name, the numbered folders that keep every
// export apart, and the files themselves (Shift-JIS, CR LF, written atomically). No widgets.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/choice_lists.h"
#include "store/definitions.h"
#include "store/entry_record.h"

namespace tesma {

class Connection;

inline constexpr char kExportRootName[] = "TESMA2TEXT";

// ExportFolder from the stored setting: the setting's folder with "TESMA2TEXT" below it.
std::filesystem::path ExportFolderOf(std::string_view folderSetting);
// The stored folder setting of Haset.ini; an empty one is replaced by the user's documents folder, which
// is then stored.
std::string ExportFolderSetting(const std::filesystem::path& hasetIni);

// The value a field of an entry is written as, the same in text and CSV files.
std::string ExportValue(std::string_view fieldName, const ItiranType& entry, const ChoiceLists& choices);
// "9時30分" for 930; empty for no time or for a number that is no time of day.
std::string ExportTimeText(std::string_view stored);
// "2024年 1月 5日 (金)"; the date parts stay empty when the number does not have eight digits.
std::string ExportDateText(std::int32_t timeline);

// The smallest date of the entries, or the smallest, "～" and the largest when they differ.
std::string PeriodName(const std::vector<ItiranType>& entries);

// Makes parent/prefix_NNN for the first NNN from 001 to 999 that does not exist yet, and returns it.
// Throws TesmaError with a message for the user when all 999 exist: nothing is ever overwritten.
std::filesystem::path MakeNumberedFolder(const std::filesystem::path& parent, const std::string& prefix);

// The rows of YoteiTable with those ids that are not in the trash (and, when extractedOnly, carry the
// extraction mark), in ascending date order; entries of one date keep their id order.
std::vector<ItiranType> ReadExportSet(Connection& connection, const std::vector<std::int32_t>& ids, bool extractedOnly);

// The fields the user checked, in definition order.
using ExportFields = std::vector<TeigiType>;

// The rows of the field choice: every definition for text, every one but the last (the memo) for CSV.
// A row starts checked when its definition is shown (TeigiType::shown).
ExportFields ExportFieldRows(const DefinitionTable& definitions, bool csv);

std::vector<std::string> TextLinesOf(const ItiranType& entry, const ExportFields& fields, const ChoiceLists& choices);
std::vector<std::string> CsvLinesOf(const std::vector<ItiranType>& entries, const ExportFields& fields,
                                    const ChoiceLists& choices);
// One CSV item: in double quotes, a double quote inside doubled.
std::string CsvItem(std::string_view value);

enum class TextMethod { Kobetu, Renketu };

// Writes the entries below exportFolder as text files in a new numbered folder and returns that folder.
// A character Shift-JIS cannot hold or a failed write throws TesmaError.
std::filesystem::path WriteTextExport(const std::filesystem::path& exportFolder, const std::vector<ItiranType>& entries,
                                      const ExportFields& fields, const ChoiceLists& choices, TextMethod method);
// Writes the entries below exportFolder as one CSV file named after today (yyyymmdd) in a new numbered
// folder and returns the file.
std::filesystem::path WriteCsvExport(const std::filesystem::path& exportFolder, const std::vector<ItiranType>& entries,
                                     const ExportFields& fields, const ChoiceLists& choices, std::int32_t today);

}  // namespace tesma

#pragma once

// The readings of the entries' texts, for finding an entry by how its words are read. They live in a
// table of their own beside YoteiTable (so that YoteiTable keeps the columns other tools expect): one
// row per entry with the katakana reading of koumoku1..koumoku10 and of the memo's first 250 bytes, and
// a key of the texts they were taken from, so that a reading left behind by an entry changed elsewhere
// is found and taken again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

class Connection;
class ReadingSource;

inline constexpr char kYomiTable[] = "YomiTable";
extern const char* const kCreateYomiTable;
// The memo's reading is taken from its first this many CP932 bytes.
inline constexpr std::ptrdiff_t kMemoReadingBytes = 250;

// The texts a reading is taken from: koumoku1..koumoku10, then the memo.
using ReadingTexts = std::array<std::string_view, 11>;

// The YomiTable column of a YoteiTable text column (koumoku1..koumoku10, Memo; letter case ignored);
// empty for a column without a reading.
std::string ReadingColumnOf(std::string_view column);

// The key of the texts (the memo cut as its reading is).
std::int64_t ReadingKeyOf(const ReadingTexts& texts);

// Makes the table when the data set has none. Not inside a transaction: the table is a file of its own.
void CreateReadingTableIfMissing(Connection& connection);

// Takes and writes the readings of entry idNo. Nothing is written while the data set has no reading
// table: the readings are then taken when the search by reading is first used. Throws TesmaError.
void StoreReadings(Connection& connection, ReadingSource& source, std::int64_t idNo, const ReadingTexts& texts);

// Takes the readings of entry idNo again from its stored texts, through the connection's reading
// source; nothing without one or without a reading table. For writes of an entry's texts that do not go
// through PostEntry. Throws TesmaError.
void ReadEntryAgain(Connection& connection, std::int64_t idNo);

// Which entries EntriesWithoutReadings looks for: those without readings, or also those whose readings
// were taken from other texts (an entry changed by a tool that knows nothing of readings).
enum class ReadingCheck { Missing, Compared };

// Drops the readings of entry idNo, so that the next search by reading takes them again; for a write of
// many entries' texts that would take too long to read them all there. Nothing without a reading table.
// Throws TesmaError.
void ForgetReadings(Connection& connection, std::int64_t idNo);

// The entries (in the trash too) whose readings are missing, or with Compared also those taken from
// other texts, by idNo.
std::vector<std::int64_t> EntriesWithoutReadings(Connection& connection, ReadingCheck check = ReadingCheck::Compared);

// Takes the readings of the entries ids, some hundreds to a transaction, and drops readings whose entry
// is gone. progress(done, total) is told after each transaction; it returns false to stop there (what
// is written stays). Returns how many entries got readings. Throws TesmaError.
std::size_t FillReadings(Connection& connection, ReadingSource& source, const std::vector<std::int64_t>& ids,
                         const std::function<bool(std::size_t done, std::size_t total)>& progress = {});

}  // namespace tesma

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
#include <optional>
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

// Whether the readings are known to follow the entries' texts, so that the first search by reading of
// a run need not compare every entry's texts with those its readings were taken from. When the
// readings are known to follow, the state of YoteiTable.dat (its change counter, size, time and file
// number) is kept beside them in YomiTable.dat as the connection closes; a later opening that finds
// the file in that state knows that nothing else wrote it since. While the connection is open, a
// write of another connection or program is seen by the engine's data version of the file. Entries
// written while the connection has no reading source lose their readings' truth: nothing is then
// kept, and the next search compares.
class ReadingWatch {
 public:
  // Takes the connection's open hooks.
  explicit ReadingWatch(Connection& connection);
  // Keeps the state when the readings follow, and gives the hooks back.
  ~ReadingWatch();
  ReadingWatch(const ReadingWatch&) = delete;
  ReadingWatch& operator=(const ReadingWatch&) = delete;

  // Whether every entry's texts must be compared with its readings before a search by reading
  // (ReadingCheck::Compared); otherwise looking for entries without readings is enough.
  bool NeedsComparison();
  // Every entry was compared since NeedsComparison and read again where it differed: the readings
  // follow the texts, and the state is kept at once.
  void Compared();

 private:
  // What the engine says of YoteiTable's file on this connection (the attachment and the data version),
  // and which file its name stands for: a file put in its place is none the engine has seen.
  struct Seen {
    std::uint64_t attachment = 0;
    std::int64_t version = 0;
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const Seen&) const = default;
  };
  std::optional<Seen> Now();
  void Opened();
  // Keeps the state of YoteiTable.dat when the engine still says of it what it said when the readings
  // were known to follow.
  void Keep(const Seen& following);

  Connection& connection_;
  // Since when the readings are known to follow the texts, and when a comparison began.
  std::optional<Seen> following_;
  std::optional<Seen> comparing_;
};

}  // namespace tesma

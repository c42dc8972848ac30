#pragma once

// The previous version's data as the tagged file tesma1dat.txt: the exporter writes it, the import reads
// it into a data set. Each record is "<n>", the date, the time, the classification, the title, "<memo>",
// the memo lines and "<memoend>"; the file starts with an empty line. No widgets.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

class Connection;

inline constexpr char kTesma1FileName[] = "tesma1dat.txt";

struct Tesma1Record {
  std::string date, time, classification, title;
  // Lines joined with CR LF.
  std::string memo;
};

// The records of the file's text (UTF-8), matched in sequence from "<1>". A "<memoend>" line inside a
// memo ends the record only when the next record or the end of the file follows it.
std::vector<Tesma1Record> ReadTesma1Records(std::string_view text);
// The file's text for the records, numbered from 1 (UTF-8, CR LF; Shift-JIS is applied by the writer).
std::string Tesma1TextOf(const std::vector<Tesma1Record>& records);

// The entry's values from a record: the date number (0 when unreadable), the time (hhmm, or no value when
// the line holds no time of day), the choice number of list 1.
std::int32_t Tesma1DateOf(const Tesma1Record& record);
// -1 for no time.
int Tesma1TimeOf(const Tesma1Record& record);
std::int32_t Tesma1ClassOf(const Tesma1Record& record);

// Appends one entry per record in file order and completes choice list 1 with the ids 1 to 4 ("A", "B",
// "C", "P") it lacks, all in one transaction on target; a failure rolls everything back and throws
// TesmaError saying so. Returns the number of entries.
std::size_t ImportTesma1(Connection& target, const std::vector<Tesma1Record>& records);

// Reads the file (Shift-JIS), imports it as above and only after the commit deletes it. Throws TesmaError
// for an unreadable file or a failed import (nothing imported, the file kept) and, after a commit, for a
// file that could not be deleted.
std::size_t ImportTesma1File(Connection& target, const std::filesystem::path& file);

}  // namespace tesma

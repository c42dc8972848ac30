#pragma once

// Reading CSV input: the bytes decoded (Shift-JIS, or UTF-8 as spreadsheets on this platform write it),
// then cut into records of items. An unquoted item keeps the old rules (cut at every comma, a leading
// double quote dropped with a trailing one); a quoted item is read whole, as spreadsheets write it:
// commas, doubled quotes and line breaks inside the quotes belong to it.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

struct CsvRecord {
  std::vector<std::string> items;
  // The line of the file the record starts on, from 1.
  int line = 0;
};

// UTF-8 when the bytes start with a UTF-8 byte order mark (dropped) or are valid UTF-8 holding other
// than ASCII; otherwise Shift-JIS. Throws TesmaError naming the line of a character Shift-JIS cannot hold
// or of bytes that neither encoding reads. The result is in the form the program's files give back.
std::string DecodeCsvBytes(std::string_view bytes);

// The records up to the first empty line (outside quotes); that line and everything after it are
// ignored.
std::vector<CsvRecord> ParseCsv(std::string_view text);
// The records of a CSV file: its bytes decoded and cut as above. Throws TesmaError with a message for the
// user.
std::vector<CsvRecord> ReadCsvFile(const std::filesystem::path& file);

}  // namespace tesma

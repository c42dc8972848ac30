#pragma once

// The rows of one table of the previous version's database, in stored order, as the exporter reads
// them. The libmdb reader implements it; tests give their own rows.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tesma {

struct SourceValue {
  bool isNull = true;
  // The value as text (UTF-8); for a date, the reader's own form, which the exporter does not use.
  std::string text;
  // A date and time column: days since 30 December 1899, the fraction the time of day.
  bool isDate = false;
  double days = 0;
};

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual std::vector<std::string> Columns() const = 0;
  // The next row (one value per column); false after the last one. Throws TesmaError when the table
  // cannot be read on.
  virtual bool Next(std::vector<SourceValue>& row) = 0;
};

// Opens a table of a database file; throws TesmaError for a file or table that cannot be opened.
using RowSourceOpener = std::function<std::unique_ptr<RowSource>(const std::filesystem::path& file)>;

}  // namespace tesma

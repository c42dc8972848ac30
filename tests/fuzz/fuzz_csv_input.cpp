// CSV input: decoding and cutting into records never crash, and whatever is read, written back the way
// the export writes it, reads back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/tesma_error.h"
#include "transfer/csv_input.h"
#include "transfer/export_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  try {
    text = tesma::DecodeCsvBytes(bytes);
  } catch (const tesma::TesmaError&) {
    return 0;
  }
  std::vector<tesma::CsvRecord> records = tesma::ParseCsv(text);
  std::string written;
  int lastLine = 0;
  for (const auto& r : records) {
    if (r.items.empty() || r.line <= lastLine) __builtin_trap();
    lastLine = r.line;
    for (std::size_t i = 0; i < r.items.size(); ++i) written += (i ? "," : "") + tesma::CsvItem(r.items[i]);
    written += "\r\n";
  }
  std::vector<tesma::CsvRecord> again = tesma::ParseCsv(written);
  if (again.size() != records.size()) __builtin_trap();
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (again[i].items != records[i].items) __builtin_trap();
  }
  return 0;
}

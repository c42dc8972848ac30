// The tagged file of the previous version: reading never crashes, and the records read, written again,
// read back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "transfer/tesma1_data.h"

namespace {
// The round trip is judged by these five fields alone, so a field left out here could change on
// rewriting unnoticed.
bool Same(const tesma::Tesma1Record& a, const tesma::Tesma1Record& b) {
  return a.date == b.date && a.time == b.time && a.classification == b.classification && a.title == b.title &&
         a.memo == b.memo;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text;
  try {
    text = tesma::Cp932Decode(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const tesma::TesmaError&) {
    // Bytes that are not valid CP932 end the run normally. Only TesmaError is caught, so another
    // exception type still counts as a crash.
    return 0;
  }
  std::vector<tesma::Tesma1Record> records = tesma::ReadTesma1Records(text);
  // The results are dropped: the calls only have to survive whatever field text the input
  // produced.
  for (const auto& r : records) {
    (void)tesma::Tesma1DateOf(r);
    (void)tesma::Tesma1TimeOf(r);
    (void)tesma::Tesma1ClassOf(r);
  }
  std::vector<tesma::Tesma1Record> again = tesma::ReadTesma1Records(tesma::Tesma1TextOf(records));
  // The counts must match before the loop, which indexes records by the size of again.
  if (again.size() != records.size()) __builtin_trap();
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (!Same(again[i], records[i])) __builtin_trap();
  }
  return 0;
}

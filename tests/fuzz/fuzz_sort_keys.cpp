// The sort keys of a Ver.ini of any bytes: a key list is either refused with a TesmaError or becomes an
// ORDER BY of YoteiTable columns only, which never holds a quote or a statement separator.

#include <cstdlib>

#include "common/ini.h"
#include "common/tesma_error.h"
#include "fuzz_input.h"
#include "store/data_module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = tesma::fuzz::InputFile(data, size, "Ver.ini");
  const std::string keys = tesma::ReadSetting(file, tesma::ver::kSortKeys);
  std::string orderBy;
  try {
    orderBy = tesma::OrderByOf(keys);
  } catch (const tesma::TesmaError&) {
    return 0;
  }
  if (orderBy.find_first_of("';") != std::string::npos) std::abort();
  return 0;
}

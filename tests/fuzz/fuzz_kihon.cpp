// A field definition file of any bytes: loading never crashes; a file that loads names every field.

#include <cstdlib>

#include "common/tesma_error.h"
#include "fuzz_input.h"
#include "store/definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = tesma::fuzz::InputFile(data, size, "kihon.dat");
  tesma::DefinitionTable table;
  try {
    if (!tesma::LoadDefinitionFile(file, table)) return 0;
  } catch (const tesma::TesmaError&) {
    return 0;
  }
  for (const auto& d : table) tesma::DisplayNameOf(table, d.fieldName);
  return 0;
}

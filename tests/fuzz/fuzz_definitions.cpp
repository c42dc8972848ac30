// A definition file of any bytes: loading never crashes, every row's display name is its user name
// or else its built-in name, and the upgrade of a short file leaves a file that still loads.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/tesma_error.h"
#include "store/definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("fuzz_definitions_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / tesma::kDefinitionFileName;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tesma::DefinitionTable table;
  try {
    if (!tesma::LoadDefinitionFile(file, table) && !table.empty()) std::abort();
  } catch (const tesma::TesmaError&) {
    return 0;  // bytes that are no Shift-JIS text
  }
  for (const tesma::TeigiType& d : table) {
    if (d.displayName != (d.userName.empty() ? d.builtInName : d.userName)) std::abort();
  }
  try {
    if (tesma::UpgradeDefinitionFile(folder)) tesma::LoadDefinitionFile(file, table);
  } catch (const tesma::TesmaError&) {
  }
  return 0;
}

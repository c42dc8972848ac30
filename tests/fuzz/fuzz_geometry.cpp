// Form.ini and GridSize.dat of any bytes: reading never crashes, and widths written read back.

#include <cstdlib>

#include "common/geometry.h"
#include "common/tesma_error.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto formIni = tesma::fuzz::InputFile(data, size, "Form.ini");
  try {
    tesma::GeometryKeeper(formIni, "Form1", false).Restore({1, 2, 3, 4});
    tesma::FormGeometryText(formIni, "Form1", {1, 2, 3, 4});
  } catch (const tesma::TesmaError&) {
  }
  const auto grid = tesma::fuzz::InputFile(data, size, "GridSize.dat");
  try {
    tesma::ColumnWidths(grid, "Form1", "a,b", 3);
    tesma::SaveColumnWidths(grid, "Form1", "a,b", "70,80", 3);
  } catch (const tesma::TesmaError&) {
    // A refused read or save ends the run here, as the comparison below needs a finished save.
    return 0;
  }
  // The form, the column list "a,b" and the 3 match those of the save, so the widths must come
  // back as 70,80 whatever the file held before.
  if (tesma::ColumnWidths(grid, "Form1", "a,b", 3) != "70,80") std::abort();
  return 0;
}

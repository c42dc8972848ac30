// EditerSet.ini of any bytes: reading never crashes.

#include "common/tesma_error.h"
#include "entry/external_editor.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = tesma::fuzz::InputFile(data, size, tesma::kEditerSetFileName);
  // A TesmaError counts as a proper refusal; an exception of another type would leave the target
  // uncaught and end the run.
  try {
    tesma::ReadEditorList(file);
  } catch (const tesma::TesmaError&) {
  }
  return 0;
}

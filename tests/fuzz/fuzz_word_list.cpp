// tango.txt of any bytes, Shift-JIS or UTF-8 as a desktop editor saves it: reading never crashes.

#include "common/tesma_error.h"
#include "entry/word_list.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = tesma::fuzz::InputFile(data, size, "tango.txt");
  try {
    tesma::ReadWordList(file);
  } catch (const tesma::TesmaError&) {
  }
  return 0;
}

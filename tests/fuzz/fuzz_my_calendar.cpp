// mycalender.txt of any bytes, Shift-JIS or UTF-8 as a desktop editor saves it: loading never crashes, and
// every day's title is built from what loaded.

#include "calendars/my_calendar.h"
#include "common/tesma_error.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = tesma::fuzz::InputFile(data, size, tesma::kMyCalendarFile);
  try {
    const auto common = tesma::MyCalendarLoad(file);
    for (std::int32_t day : {20260101, 20260319, 20261231}) tesma::MyCalendarTitle(file, common, true, day);
  } catch (const tesma::TesmaError&) {
  }
  return 0;
}

// iCalendar input: reading never crashes, and whatever it gives is what an entry can hold: dates within
// the range asked for, in order, times of day, texts Shift-JIS can hold, never more occurrences than an
// import takes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/dates.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "transfer/ical.h"

namespace {

bool IsTime(const std::string& t) { return t.empty() || tesma::TimeInputOf(t) != tesma::kBadTime; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::int32_t kFrom = 20240101, kTo = 20261231;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tesma::IcalReadResult result;
  try {
    result = tesma::ReadIcal(text, kFrom, kTo);
  } catch (const tesma::TesmaError&) {
    return 0;
  }
  if (result.occurrences.size() > tesma::kIcalMaxOccurrences) __builtin_trap();
  std::int32_t last = 0;
  for (const auto& o : result.occurrences) {
    if (o.timeline < kFrom || o.timeline > kTo || o.timeline < last) __builtin_trap();
    last = o.timeline;
    if (!IsTime(o.time1) || !IsTime(o.time2) || (o.time1.empty() && !o.time2.empty())) __builtin_trap();
    for (const std::string* t : {&o.summary, &o.location, &o.description, &o.url}) {
      if (!tesma::CanCp932Hold(*t)) __builtin_trap();
    }
    if (o.summary.find('\n') != std::string::npos || o.location.find('\n') != std::string::npos) __builtin_trap();
  }
  (void)tesma::IcalReadNotice(result);
  return 0;
}

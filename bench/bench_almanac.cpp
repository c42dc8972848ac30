// The zodiac calendar's opening, up to what its first announcement needs: the shipped Calender.txt
// (two centuries, about 74,000 lines, in CP932 as the program folder holds it) read, the year list
// built, the current year's days read and the current month's rows made. Budget: 100 ms to the first
// announcement.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "calendars/almanac.h"
#include "common/sjis.h"

namespace {

// A folder of this run, removed at exit.
struct RunFolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("bench_almanac_" + std::to_string(getpid()));
  RunFolder() { std::filesystem::create_directories(path); }
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The repository keeps the file in UTF-8; the build converts it. Written once to a temporary folder.
const std::filesystem::path& ShippedFile() {
  static RunFolder folder;
  static const std::filesystem::path file = [] {
    std::ifstream in(std::filesystem::path(TESMA_SOURCE_DIR) / "resources" / tesma::kAlmanacFile, std::ios::binary);
    std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::path f = folder.path / tesma::kAlmanacFile;
    std::ofstream(f, std::ios::binary) << tesma::Cp932Encode(utf8);
    return f;
  }();
  return file;
}

void BM_CalendarOpening(benchmark::State& state) {
  const auto& file = ShippedFile();
  for (auto _ : state) {
    tesma::AlmanacFile almanac = tesma::AlmanacFile::Load(file);
    auto years = almanac.Years();
    const auto& year = years[static_cast<std::size_t>(tesma::StartYearIndex(years, 2026))];
    auto days = almanac.YearDays(year.year);
    auto rows = tesma::CalendarRowsOf(tesma::MonthDays(days, 12));
    benchmark::DoNotOptimize(rows);
  }
  state.SetLabel("read, years, one year, one month");
}
BENCHMARK(BM_CalendarOpening)->Unit(benchmark::kMillisecond);

// Choosing another year in the list: its block found and read again.
void BM_CalendarYearChange(benchmark::State& state) {
  tesma::AlmanacFile almanac = tesma::AlmanacFile::Load(ShippedFile());
  int year = 1900;
  for (auto _ : state) {
    auto rows = tesma::CalendarRowsOf(tesma::MonthDays(almanac.YearDays(year), 6));
    benchmark::DoNotOptimize(rows);
    year = year == 2100 ? 1900 : year + 1;
  }
}
BENCHMARK(BM_CalendarYearChange)->Unit(benchmark::kMicrosecond);

}  // namespace

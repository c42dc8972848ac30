// Writes Calender.txt (UTF-8, LF; the build converts it) for a range of years, and on request the
// report of fragile dates that a release must review against published tables.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "almanac.h"
#include "calender_file.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"

namespace {

using namespace tesma::almanac;

constexpr const char* kUsage =
    "usage: almanac [--first YEAR] [--last YEAR] [--overrides FILE | --no-overrides] [--output FILE] [--fragile]\n"
    "  Without --output the data goes to standard output and the report to standard error.\n";

void PrintFragile(std::FILE* out, const std::vector<FragileEvent>& events) {
  std::fprintf(out, "# Fragile dates: %zu\n", events.size());
  for (const auto& f : events) {
    std::fprintf(out, "%s %s: %s, %+.0f s from %s; taken %s%s, else %s", DateText(f.dayNumber).c_str(), f.what.c_str(),
                 f.instant.c_str(), f.secondsToBoundary, f.what == "社日" ? "noon" : "midnight",
                 DateText(f.dayNumber).c_str(), f.overridden ? " (override)" : "", DateText(f.otherDay).c_str());
    // The failure text is tested before changedDays, so an event whose move breaks the calendar is
    // not reported as changing no line.
    if (!f.failure.empty()) {
      std::fprintf(out, "; moving it breaks the calendar: %s\n", f.failure.c_str());
    } else if (f.changedDays.empty()) {
      std::fprintf(out, "; no line changes\n");
    } else {
      std::fprintf(out, "; %zu lines change (%s .. %s)\n", f.changedDays.size(),
                   DateText(f.changedDays.front()).c_str(), DateText(f.changedDays.back()).c_str());
    }
    if (f.overridden) std::fprintf(out, "    source: %s\n", f.source.c_str());
  }
}

int Run(int argc, char** argv) {
  int first = 1900, last = 2100;
  std::string overridesFile = std::string(TESMA_SOURCE_DIR) + "/tools/almanac/overrides.txt";
  std::string output;
  bool fragile = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Holds i by reference, so taking a value also moves the loop past it: for "--first 1950", i
    // ends on "1950" and the loop goes on with the argument after it.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw tesma::TesmaError(a + " needs a value");
      return argv[++i];
    };
    if (a == "--first") {
      first = std::stoi(next());
    } else if (a == "--last") {
      last = std::stoi(next());
    } else if (a == "--overrides") {
      overridesFile = next();
    } else if (a == "--no-overrides") {
      // An empty path means that no file is read. Options apply in order, so a later --overrides
      // sets a path again.
      overridesFile.clear();
    } else if (a == "--output") {
      output = next();
    } else if (a == "--fragile") {
      fragile = true;
    } else {
      // An unknown option exits with 2, while an exception caught in main exits with 1.
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // The ephemeris runs on to February of last + 2, so a last year of 2140 needs instants up to
  // 2142, still short of 2150, where DeltaTSeconds changes to another formula.
  if (first > last || first < 1860 || last > 2140) throw tesma::TesmaError("years must lie within 1860..2140");

  const auto started = std::chrono::steady_clock::now();
  std::vector<Override> overrides;
  if (!overridesFile.empty()) overrides = ReadOverrides(overridesFile);
  Ephemeris ephemeris = ComputeEphemeris(first, last);
  const auto computed = std::chrono::steady_clock::now();
  // Event overrides must come before BuildAlmanac, which counts months and days from the event
  // dates. Item overrides must come after it, because they replace text in the finished days.
  ApplyEventOverrides(ephemeris, overrides);
  auto blocks = BuildAlmanac(ephemeris, first, last);
  ApplyItemOverrides(blocks, overrides);
  const auto lines = CalenderLines(blocks);
  std::string text;
  for (const auto& line : lines) {
    // The whole text is checked before any of it is written, so a character that CP932 lacks
    // leaves an existing output file as it was.
    if (!tesma::CanCp932Hold(line))
      throw tesma::TesmaError("CP932 cannot hold " + tesma::FirstUnmappableChar(line) + " in: " + line);
    text += line;
    text += '\n';
  }
  if (output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    tesma::WriteFileAtomic(output, text);
  }
  // The report takes the stream that the almanac text does not use, so redirected data never has
  // report lines mixed in. It works from the ephemeris with its events already moved, but does not
  // see the item overrides.
  if (fragile) PrintFragile(output.empty() ? stderr : stdout, FindFragileEvents(ephemeris, first, last));
  const auto done = std::chrono::steady_clock::now();
  // The astronomy time includes reading the overrides file, and the total includes the fragile
  // report.
  std::fprintf(stderr, "almanac %d-%d: %zu lines; astronomy %.1f s, total %.1f s\n", first, last, lines.size(),
               std::chrono::duration<double>(computed - started).count(),
               std::chrono::duration<double>(done - started).count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Bad numbers end up here as well: std::stoi throws a standard exception for text that does not
  // start with a number, or for a value too large for int.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "almanac: %s\n", e.what());
    return 1;
  }
}

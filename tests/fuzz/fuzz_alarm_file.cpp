// libFuzzer target: the bytes of an Ararm.ini file, read as the loader reads them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "alarms/alarm_list.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"

namespace {

// A program folder with one sound inside Wave/ and one file beside it that no line may reach.
const std::filesystem::path& ProgramFolder() {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / "tesma_fuzz_alarm_file";
    std::filesystem::create_directories(f / "Wave");
    tesma::WriteFileAtomic(f / "Wave" / "chime.wav", "RIFF");
    tesma::WriteFileAtomic(f / "outside.wav", "RIFF");
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text;
  try {
    text = tesma::Cp932Decode(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const tesma::TesmaError&) {
    return 0;  // the loader names such a file and leaves it alone
  }
  for (const std::string& line : tesma::SplitLines(text)) {
    const tesma::ArarmType a = tesma::AlarmOfLine(line, "B");
    tesma::AlarmLineIsFuture(line, 20050319, 1000);
    // What the program writes for an alarm reads back as the same alarm.
    const tesma::ArarmType b = tesma::AlarmOfLine(tesma::AlarmLineText(a), "B");
    if (b.date != a.date || b.time != a.time || b.kind != a.kind || b.sound != a.sound || b.entryId != a.entryId ||
        b.simple != a.simple || !b.active) {
      std::abort();
    }
    // Every sound name from a file stays inside the Wave folder or is no file at all.
    const auto wave = tesma::FindWaveFile(ProgramFolder(), a.sound);
    if (!wave.empty() && wave.parent_path() != ProgramFolder() / "Wave") std::abort();
  }
  return 0;
}

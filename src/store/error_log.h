#pragma once

// errorLog.txt: database errors and failed table checks, kept for later inspection. The file only
// grows; entries are separated by two empty lines.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/clock.h"

namespace tesma {

inline constexpr char kErrorLabel[] = "エラー";
inline constexpr char kVerifyLabel[] = "ベリファイ";

// label + " " + "yyyy/mm/dd hh:mm" (local time).
std::string ErrorLogHeading(std::string_view label, Clock::TimePoint when);
// Adds one entry to logFile (made readable by the user alone: entries quote the user's data). The old
// bytes are kept as they are, whatever they hold. Throws TesmaError
// when the file cannot be written.
void AppendErrorLog(const std::filesystem::path& logFile, const Clock& clock, std::string_view label,
                    std::string_view message);

}  // namespace tesma

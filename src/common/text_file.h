#pragma once

// Text files of the program: Shift-JIS (CP932) on disk, UTF-8 in memory, CR LF written, and CR LF, LF or
// CR accepted as line ends. Every write replaces the file atomically.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

// Reads the raw bytes of a file. Throws TesmaError when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);
// Reads a CP932 file as UTF-8. Throws TesmaError (file name and position) for a missing file or bad bytes.
std::string ReadTextFile(const std::filesystem::path& file);
// Splits text into lines at CR LF, LF and CR; a final line end does not add an empty line.
std::vector<std::string> SplitLines(std::string_view text);
// ReadTextFile followed by SplitLines.
std::vector<std::string> ReadTextLines(const std::filesystem::path& file);

// Who may read a file the program makes: everyone the umask lets, or the user alone (files that hold
// the user's entries, as the logs do).
enum class NewFileMode { Shared, Private };
// Writes bytes to file through a temporary file beside it (flush, sync, rename), so the old file stays
// whole until the new one is complete. A file replaced keeps its permissions; a new one gets 0666 less
// the umask, or 0600 when Private. Throws TesmaError(file + " に書き込めません") on failure.
void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes,
                     NewFileMode newMode = NewFileMode::Shared);
// Encodes the lines as CP932, each followed by CR LF, and writes them atomically. A character that
// CP932 cannot hold throws before anything is written.
void WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace tesma

#pragma once

// The word list tango.txt beside the program: one item a line, in the file's order, each line exactly
// as written (blank lines and blanks at either end included), CP932 with CR LF (CR or LF alone also
// end a line).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tesma {

class Paths;

inline constexpr char kWordListFileName[] = "tango.txt";

std::filesystem::path WordListFile(const Paths& paths);
// The items of the file; nullopt when there is no such file, an empty list when it holds no line.
// Throws TesmaError when the file cannot be read or holds bytes that are no CP932.
std::optional<std::vector<std::string>> ReadWordList(const std::filesystem::path& file);

}  // namespace tesma

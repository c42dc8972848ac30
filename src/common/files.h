#pragma once

// Folder listings, file dates and the recursive copy and delete.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/clock.h"

namespace tesma {

class CopyProgress;

// Comma list of the names in folder (sub-folders and files, not hidden ones, no "." and ".."), in the
// order the file system lists them; empty when the folder is empty or missing.
std::string FolderEntries(const std::filesystem::path& folder);
// The same including hidden entries.
std::string AllEntries(const std::filesystem::path& folder);
// The file's last-modified time. Throws TesmaError when the file is missing.
Clock::TimePoint FileDate(const std::filesystem::path& file);
// Writes text as CP932, each line ending in CR LF, replacing the file atomically.
void SaveText(const std::filesystem::path& file, const std::string& text);
// Copies a file or a folder tree (into target when target is an existing folder, else as target).
// Returns 0 on success, else an errno value. progress may be nullptr.
int ShellCopy(const std::filesystem::path& source, const std::filesystem::path& target,
              CopyProgress* progress = nullptr);
// Deletes a file or a folder tree without asking. Returns 0 on success, else an errno value.
int ShellDelete(const std::filesystem::path& path, CopyProgress* progress = nullptr);

// The name of the running system as the program's rules know it, from its version numbers.
std::string OsNameOf(int major, int minor, bool nineXFamily, std::uint32_t packedVersion);
// Empty here: none of the named systems.
std::string OsName();

}  // namespace tesma

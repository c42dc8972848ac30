#pragma once

// Folder listings, file dates and the recursive copy and delete.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/clock.h"

namespace tesma {

class CopyProgress;

// Comma list of the names in folder (sub-folders and files, not hidden ones, no "." and ".."), in the
// order the file system lists them; empty when the folder is empty or missing.
std::string FolderEntries(const std::filesystem::path& folder);
// The same including hidden entries (and pipes, sockets and devices). Hidden means a name starting with ".".
std::string AllEntries(const std::filesystem::path& folder);
// The file's last-modified time. Throws TesmaError when the file is missing.
Clock::TimePoint FileDate(const std::filesystem::path& file);
// Writes text (lines ending in LF, CR LF or CR) as CP932, each line ending in CR LF, replacing the file
// atomically. Throws TesmaError, leaving the old file whole, when a character has no CP932 code.
void SaveText(const std::filesystem::path& file, const std::string& text);
// Copies a file or a folder tree (into target when target is an existing folder, else as target; the
// folder that holds the copy must exist). Existing files are replaced, each only by a complete copy;
// existing folders are merged into. Symbolic links are copied as links, never followed. A copy onto
// the source itself or into the source's own tree is refused (EINVAL). progress (may be nullptr) gets
// one Step per file; a false answer stops the copy (ECANCELED). Returns 0 or an errno value.
int ShellCopy(const std::filesystem::path& source, const std::filesystem::path& target,
              CopyProgress* progress = nullptr);
// Deletes a file or a folder tree without asking; a link is removed, never what it points to. A path
// whose last name is empty, "." or ".." is refused (EINVAL). Returns 0 or an errno value.
int ShellDelete(const std::filesystem::path& path, CopyProgress* progress = nullptr);

// The cause of a system error in the user's words: "書き込みの権限がありません", "ディスクの空きがありません"
// and the like; the system's own text for a cause without a Japanese text.
std::string SystemErrorText(int errorNumber);
// Creates the folder and the folders above it when missing, and checks that files can be made in it.
// Throws TesmaError naming the folder and the cause ("フォルダ /x を作れません (書き込みの権限がありません)",
// "フォルダ /x に書き込めません (…)" for a folder that is there).
void EnsureWritableFolder(const std::filesystem::path& folder);

// Creates the folder (and, with the usual permissions, the folders above it) when it is missing, readable
// by the user alone; a folder that is there keeps its permissions. Returns the error of the creation.
std::error_code CreatePrivateFolder(const std::filesystem::path& folder);

// The name of the running system as the program's rules know it, from its version numbers.
std::string OsNameOf(int major, int minor, bool nineXFamily, std::uint32_t packedVersion);
// Empty here: none of the named systems.
std::string OsName();

}  // namespace tesma

#pragma once

// Copying a dat folder tree for a backup or a restore. Database files are copied through SQLite's
// online backup, so a copy never catches a table in the middle of a write by another connection; the
// journals beside them are left behind (a copy is whole without them).

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tesma {

class CopyProgress;

// Whether a file starts with the SQLite header.
bool IsDatabaseFile(const std::filesystem::path& file);

// Copies everything inside source into target, which must not exist yet; it is created. progress (may
// be nullptr) is told the bytes done of the bytes in all; a false answer stops the copy. Everything
// written is synced to disk before the function returns. Throws TesmaError naming the file that could
// not be copied, or saying that the copy was stopped; what was copied so far stays in target.
void CopyDataTree(const std::filesystem::path& source, const std::filesystem::path& target,
                  CopyProgress* progress = nullptr);

// Moves the folder from to to. When to exists the two change places in one step (so that to is never
// missing, even after a crash), and from then holds what was at to. Throws TesmaError.
void PutInPlace(const std::filesystem::path& from, const std::filesystem::path& to);
// Deletes the entries of folder whose names start with prefix: what a copy cut short left behind.
void RemoveLeftovers(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace tesma

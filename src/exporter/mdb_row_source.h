#pragma once

// RowSource on Access files (Jet 3 and Jet 4) through libmdb.

#include <filesystem>
#include <memory>
#include <string>

#include "exporter/row_source.h"

namespace tesma {

// Jet 3 text is read as CP932 and Jet 4 text as UTF-16 (so characters beyond the BMP survive), memos
// whole. Throws TesmaError for a file that is no Access database or that has no such table.
std::unique_ptr<RowSource> OpenMdbTable(const std::filesystem::path& file, const std::string& table);

}  // namespace tesma

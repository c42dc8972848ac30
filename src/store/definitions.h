#pragma once

// Field definitions: which YoteiTable column the user sees under which name, and where. Kept per data
// set in kihon.dat, with a default copy beside the program.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

inline constexpr char kDefinitionFileName[] = "kihon.dat";
inline constexpr char kDefinitionStart[] = "[定義]";
inline constexpr char kDefinitionEnd[] = "[定義終わり]";

struct TeigiType {
  std::string fieldName;
  // Working value of the windows that build controls from their copies of the table.
  std::string controlKind;
  std::string builtInName;
  std::string userName;
  // userName when it is not empty, otherwise builtInName.
  std::string displayName;
  bool shown = false;
  bool input = false;
  bool imeOn = false;
  bool extraction = false;
  bool alarm = false;
  // Listed by the data-alarm dialog and today's schedule: the ninth item when the line has one (rows the
  // upgrade adds carry "0"), otherwise the alarm switch, which the definition editor maintains.
  bool listedInAlarms = false;
  std::int32_t controlIndex1 = 0;
  std::int32_t controlIndex2 = 0;
};

using DefinitionTable = std::vector<TeigiType>;

// One definition from the items after "=" (the whole line when it has no "=").
TeigiType DefinitionOf(std::string_view line);

// The data set's own definition file when it exists, else the default one beside the program (which
// may be missing too).
std::filesystem::path DefinitionFileOf(const std::filesystem::path& dataFolder,
                                       const std::filesystem::path& programFolder);
// Fills table from one file; false when the file is missing or has no "[定義]" line (table is then
// empty). Throws TesmaError for a file that cannot be read.
bool LoadDefinitionFile(const std::filesystem::path& file, DefinitionTable& table);
// The data set's copy, else the default one.
bool LoadDefinitions(const std::filesystem::path& dataFolder, const std::filesystem::path& programFolder,
                     DefinitionTable& table);
// The display name of the first definition of that field; empty when there is none.
std::string DisplayNameOf(const DefinitionTable& table, std::string_view fieldName);

// Brings an old short kihon.dat in folder (under 15 lines, ending with the memo row) up to ten item
// fields by inserting koumoku4..koumoku10 before the memo row. Returns whether the file was rewritten.
bool UpgradeDefinitionFile(const std::filesystem::path& folder);

}  // namespace tesma

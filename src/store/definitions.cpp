/*
 * Turns the lines of a definition file into a table of field definitions, using the data set's own
 * file when there is one and the default beside the program otherwise. DefinitionFileOf picks the
 * file, LoadDefinitionFile takes the lines between the two markers, and DefinitionOf splits each
 * line into its items. UpgradeDefinitionFile rewrites an old file in place and touches no table in
 * memory, so its rows show up only in a load that comes after it.
 */
#include "store/definitions.h"

#include <algorithm>
#include <cctype>

#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"

namespace tesma {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view ItemsOf(std::string_view line) {
  auto eq = line.find('=');
  return eq == std::string_view::npos ? line : line.substr(eq + 1);
}

}  // namespace

TeigiType DefinitionOf(std::string_view line) {
  std::string_view items = ItemsOf(line);
  auto on = [&](int n) { return FieldOf(items, n) == "1"; };
  TeigiType d;
  d.fieldName = FieldOf(items, 1);
  d.builtInName = FieldOf(items, 2);
  d.userName = FieldOf(items, 3);
  d.displayName = d.userName.empty() ? d.builtInName : d.userName;
  d.shown = on(4);
  d.imeOn = on(5);
  d.input = on(6);
  d.extraction = on(7);
  d.alarm = on(8);
  // A line of eight items whose last is "1" is listed in the alarms; the same line with a ninth
  // item "0" is not, though its alarm switch stays on.
  d.listedInAlarms = FieldCount(items) >= 9 ? on(9) : d.alarm;
  return d;
}

std::filesystem::path DefinitionFileOf(const std::filesystem::path& dataFolder,
                                       const std::filesystem::path& programFolder) {
  std::error_code ec;
  std::filesystem::path own = dataFolder / kDefinitionFileName;
  if (!dataFolder.empty() && std::filesystem::is_regular_file(own, ec)) return own;
  return programFolder / kDefinitionFileName;
}

bool LoadDefinitionFile(const std::filesystem::path& file, DefinitionTable& table) {
  // Cleared before the first check, so a false return or a read error never leaves the previous
  // data set's definitions behind.
  table.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::vector<std::string> lines = ReadTextLines(file);
  auto start = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return EqualsIgnoringCase(line, kDefinitionStart); });
  if (start == lines.end()) return false;
  // A missing end marker is no error: the definitions then run to the last line. Lines after the
  // marker are ignored.
  for (auto it = start + 1; it != lines.end() && *it != kDefinitionEnd; ++it) table.push_back(DefinitionOf(*it));
  return true;
}

bool LoadDefinitions(const std::filesystem::path& dataFolder, const std::filesystem::path& programFolder,
                     DefinitionTable& table) {
  return LoadDefinitionFile(DefinitionFileOf(dataFolder, programFolder), table);
}

std::string DisplayNameOf(const DefinitionTable& table, std::string_view fieldName) {
  for (const auto& d : table)
    if (d.fieldName == fieldName) return d.displayName;
  return {};
}

bool UpgradeDefinitionFile(const std::filesystem::path& folder) {
  std::filesystem::path file = folder / kDefinitionFileName;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(file);
  } catch (const TesmaError&) {
    // A file that does not read is kept as it is; loading it falls back to the default and says so.
    return false;
  }
  if (lines.size() >= 15) return false;
  std::vector<std::string> upgraded;
  for (const auto& line : lines) {
    std::string_view items = ItemsOf(line);
    if (FieldOf(items, 1) != "memo") {
      upgraded.push_back(line);
      if (line == kDefinitionEnd) break;
      continue;
    }
    // The row number is read from the first two bytes. For "12=memo,..." p is 12: the new rows
    // become 12=koumoku4 to 18=koumoku10, and memo moves to 19 with its items unchanged.
    std::int32_t p = NumberOf(CutToBytes(line, 2));
    for (int j = 1; j <= 7; ++j) {
      std::string n = std::to_string(j + 3);
      // By the item order of DefinitionOf, the tail leaves the user name empty and the field
      // hidden, with IME and extraction on and input, alarm and alarm listing off.
      upgraded.push_back(std::to_string(p + j - 1) + "=koumoku" + n + ",項目" + n + ",,0,1,0,1,0,0");
    }
    upgraded.push_back(std::to_string(p + 7) + "=" + std::string(items));
  }
  WriteTextLines(file, upgraded);
  return true;
}

}  // namespace tesma

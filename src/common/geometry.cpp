/*
 * Keeps window positions in Form.ini and grid column widths in GridSize.dat. The window functions
 * read and write five settings under the window's key, and GeometryKeeper adds the memory of
 * whether the window was last maximised, which Restore sets and Record uses and updates. The width
 * functions load GridSize.dat as lines, find the line equal to the block key and work on the
 * "key=w1,...,w8" lines after it up to "[END]". Saving changes those lines in memory and writes
 * the whole file back, so other blocks are carried along.
 */
#include "common/geometry.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "common/ini.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"

namespace tesma {
namespace {

// Form.ini's keys. "Left" holds the top edge and "Top" the left edge.
constexpr char kTopKey[] = "Left";
constexpr char kLeftKey[] = "Top";
constexpr char kWidthKey[] = "Width";
constexpr char kHeightKey[] = "Heigth";
constexpr char kMaxKey[] = "Max";

// Both the number of widths on a column line and the highest zoom level; level 1 is the first
// width.
constexpr int kZoomLevels = 8;
constexpr char kDefaultWidth[] = "64";
constexpr char kBlockEnd[] = "[END]";

std::string RectText(const WindowRect& r) {
  return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

// Folds only A to Z, so the bytes of Japanese text must match exactly. Texts of different length
// are unequal.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// The whole trimmed line has to equal the key, in either case. Column keys inside a block are
// compared exactly, case included.
bool IsBlockLine(std::string_view line, std::string_view blockKey) {
  return SameIgnoringCase(Trim(line), Trim(blockKey));
}
bool IsBlockEnd(std::string_view line) { return SameIgnoringCase(Trim(line), kBlockEnd); }

// The column key of a line inside a block (the text before the first "=").
std::string ColumnKeyOf(std::string_view line) { return Trim(line.substr(0, line.find('='))); }
// The comma list of widths of a line inside a block.
std::string WidthListOf(std::string_view line) {
  std::size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string() : Trim(line.substr(eq + 1));
}

std::vector<std::string> Items(std::string_view list) {
  std::vector<std::string> items;
  // An empty list means no columns, not one column with an empty key.
  if (list.empty()) return items;
  int n = FieldCount(list);
  for (int i = 1; i <= n; ++i) items.push_back(FieldOf(list, i));
  return items;
}

// The first matching line wins; a later block with the same key is never reached.
std::optional<std::size_t> BlockLineIndex(const std::vector<std::string>& lines, std::string_view blockKey) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsBlockLine(lines[i], blockKey)) return i;
  }
  return std::nullopt;
}

// Brings any level into 1 to 8, so 0 reads the first width and 12 the eighth.
int ZoomIndex(int zoomLevel) { return std::clamp(zoomLevel, 1, kZoomLevels); }

// Eight widths: position zoomLevel gets width, the others keep theirs or become "64" when empty.
std::string RebuiltWidths(std::string_view oldList, std::string_view width, int zoomLevel) {
  std::string out;
  for (int i = 1; i <= kZoomLevels; ++i) {
    // With width 80 at level 3, "50,,70,70,70,70,70,70" becomes "50,64,80,70,70,70,70,70": the
    // third is replaced and the empty second filled in.
    std::string w = i == zoomLevel ? std::string(width) : Trim(FieldOf(oldList, i));
    if (w.empty()) w = kDefaultWidth;
    if (i > 1) out += ",";
    out += w;
  }
  return out;
}

}  // namespace

std::string FormGeometryText(const std::filesystem::path& formIni, std::string_view windowKey,
                             const WindowRect& current) {
  // The order is top, left, width, height, maximised. The window's current value is the default
  // for each of the first four and "0" for the last; the stored texts are passed on without a
  // check that they are numbers.
  return ReadSetting(formIni, windowKey, kTopKey, std::to_string(current.top)) + "," +
         ReadSetting(formIni, windowKey, kLeftKey, std::to_string(current.left)) + "," +
         ReadSetting(formIni, windowKey, kWidthKey, std::to_string(current.width)) + "," +
         ReadSetting(formIni, windowKey, kHeightKey, std::to_string(current.height)) + "," +
         ReadSetting(formIni, windowKey, kMaxKey, "0");
}

void SaveFormGeometry(const std::filesystem::path& formIni, std::string_view windowKey, const WindowRect& rect,
                      bool maximised) {
  WriteSettings(formIni, windowKey,
                {{kTopKey, std::to_string(rect.top)},
                 {kLeftKey, std::to_string(rect.left)},
                 {kWidthKey, std::to_string(rect.width)},
                 {kHeightKey, std::to_string(rect.height)},
                 {kMaxKey, maximised ? "1" : "0"}});
}

std::string WindowRectText(const WindowRect& frame) { return RectText(frame) + ",0"; }

GeometryKeeper::GeometryKeeper(std::filesystem::path formIni, std::string windowKey, bool noGeometryStore)
    : formIni_(std::move(formIni)), key_(std::move(windowKey)), noGeometryStore_(noGeometryStore) {}

GeometryKeeper::Restored GeometryKeeper::Restore(const WindowRect& current) {
  Restored restored;
  // A hand-edited number that does not read falls back to the window's own value, and the user is told;
  // the next resize writes good values over it.
  auto number = [&](const char* key, int defaultValue) {
    // The same text serves as the default for the setting and as the replacement value named in
    // the message.
    const std::string defaultText = std::to_string(defaultValue);
    const std::string text = ReadSetting(formIni_, key_, key, defaultText);
    try {
      return ToInt(text);
    } catch (const TesmaError&) {
      restored.problems.push_back(NotANumberMessage(formIni_, key_, key, text, defaultText));
      return defaultValue;
    }
  };
  const int top = number(kTopKey, current.top);
  const int left = number(kLeftKey, current.left);
  const int width = number(kWidthKey, current.width);
  const int height = number(kHeightKey, current.height);
  // Only the number 1 means maximised; any other value opens the window at the stored rectangle.
  const bool maximisedStored = number(kMaxKey, 0) == 1;
  // noGeometryStore_ outweighs the file on every call, even after Record has stored a normal state
  // during the run.
  maximised_ = maximisedStored || noGeometryStore_;
  restored.maximised = maximised_;
  // A maximised window keeps its current rectangle. The stored numbers were read all the same, so
  // unreadable ones are still reported.
  restored.rect = maximised_ ? current : WindowRect{top, left, width, height};
  return restored;
}

void GeometryKeeper::Record(bool maximisedNow, const WindowRect& current, const WindowRect& frame) {
  if (maximisedNow) {
    SaveFormGeometry(formIni_, key_, current, true);
    maximised_ = true;
    return;
  }
  // Just after leaving the maximised state the window's own bounds may still be the maximised ones;
  // the actual screen rectangle is what the user now sees.
  SaveFormGeometry(formIni_, key_, maximised_ ? frame : current, false);
  // Cleared only after the save above, which needs the previous state to choose the rectangle. The
  // first Record after leaving the maximised state stores frame, the following ones store current.
  // Restore has to run first, so that a window opened maximised is known as such.
  maximised_ = false;
}

std::string ColumnWidths(const std::filesystem::path& gridSizeDat, std::string_view blockKey,
                         std::string_view columnKeys, int zoomLevel) {
  std::error_code ec;
  if (!std::filesystem::exists(gridSizeDat, ec)) return {};
  const std::vector<std::string> lines = ReadTextLines(gridSizeDat);
  auto block = BlockLineIndex(lines, blockKey);
  if (!block) return {};
  const int zoom = ZoomIndex(zoomLevel);
  std::vector<std::pair<std::string, std::string>> stored;  // column key, width at zoom
  // A block without "[END]" runs to the end of the file. A line without "=" has an empty width
  // list and ends up as the default width.
  for (std::size_t i = *block + 1; i < lines.size() && !IsBlockEnd(lines[i]); ++i) {
    if (lines[i].empty()) continue;
    stored.emplace_back(ColumnKeyOf(lines[i]), Trim(FieldOf(WidthListOf(lines[i]), zoom)));
  }
  std::string out;
  bool first = true;
  // The result follows the order of columnKeys, not that of the file. For keys "A,B" with only B
  // stored, as 50, it is "64,50". If a key is stored twice, the first line counts.
  for (const auto& key : Items(columnKeys)) {
    std::string width;
    for (const auto& [k, w] : stored) {
      if (k == key) {
        width = w;
        break;
      }
    }
    if (width.empty()) width = kDefaultWidth;
    if (!first) out += ",";
    out += width;
    first = false;
  }
  return out;
}

void SaveColumnWidths(const std::filesystem::path& gridSizeDat, std::string_view blockKey, std::string_view columnKeys,
                      std::string_view widths, int zoomLevel) {
  std::error_code ec;
  if (!std::filesystem::exists(gridSizeDat, ec)) {
    // A missing file is only created empty here; this call's widths are not stored, and the next
    // call adds the block.
    WriteFileAtomic(gridSizeDat, "");
    return;
  }
  std::vector<std::string> lines = ReadTextLines(gridSizeDat);
  const std::vector<std::string> keys = Items(columnKeys);
  const int zoom = ZoomIndex(zoomLevel);
  auto block = BlockLineIndex(lines, blockKey);
  if (!block) {
    // A new block gets a blank line before it, then its key and one line per column with the same
    // width at all eight levels: 80 gives "80,80,80,80,80,80,80,80". The zoom level plays no part
    // in this branch.
    lines.emplace_back();
    lines.emplace_back(blockKey);
    for (std::size_t c = 0; c < keys.size(); ++c) {
      const std::string width = FieldOf(widths, static_cast<int>(c) + 1);
      lines.push_back(keys[c] + "=" + RepeatText(width + ",", kZoomLevels - 1) + width);
    }
    lines.emplace_back(kBlockEnd);
  } else {
    for (std::size_t c = 0; c < keys.size(); ++c) {
      // Widths belong to keys by position: keys[0] takes field 1, as fields count from 1.
      const std::string width = FieldOf(widths, static_cast<int>(c) + 1);
      // The search starts again at the top of the block for each key, since the file may hold the
      // columns in another order. It stops at the matching line, at "[END]" or at the end of the
      // file. New lines go in at that stop, after the block line, so *block stays valid.
      std::size_t i = *block + 1;
      while (i < lines.size() && !IsBlockEnd(lines[i]) && !(!lines[i].empty() && ColumnKeyOf(lines[i]) == keys[c])) {
        ++i;
      }
      if (i < lines.size() && !IsBlockEnd(lines[i])) {
        lines[i] = keys[c] + "=" + RebuiltWidths(WidthListOf(lines[i]), width, zoom);
      } else {
        // A column new to the block gets all eight widths, so the width lands at the current zoom level.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), keys[c] + "=" + RebuiltWidths("", width, zoom));
      }
    }
  }
  WriteTextLines(gridSizeDat, lines);
}

}  // namespace tesma

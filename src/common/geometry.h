#pragma once

// Window geometry in Form.ini and grid column widths per zoom level in GridSize.dat.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

struct WindowRect {
  int top = 0, left = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// Form.ini stores the top edge under "Left" and the left edge under "Top", and the height under "Heigth";
// stored files rely on this, so it stays.
std::string FormGeometryText(const std::filesystem::path& formIni, std::string_view windowKey,
                             const WindowRect& current);
void SaveFormGeometry(const std::filesystem::path& formIni, std::string_view windowKey, const WindowRect& rect,
                      bool maximised);
// The comma list of a window's actual screen rectangle followed by ",0".
std::string WindowRectText(const WindowRect& frame);

// The restore and record rules for one window.
class GeometryKeeper {
 public:
  // noGeometryStore: Form.ini was missing at start-up; every window then opens maximised for the run.
  GeometryKeeper(std::filesystem::path formIni, std::string windowKey, bool noGeometryStore);
  struct Restored {
    bool maximised = false;
    WindowRect rect;
    // One message for each stored number that is no whole number; the window's own value stands in.
    std::vector<std::string> problems;
  };
  Restored Restore(const WindowRect& current);
  // On every resize after the window has finished opening. frame is the window's actual screen rectangle.
  void Record(bool maximisedNow, const WindowRect& current, const WindowRect& frame);
  bool RememberedMaximised() const { return maximised_; }

 private:
  std::filesystem::path formIni_;
  std::string key_;
  bool noGeometryStore_;
  bool maximised_ = false;
};

// Widths at zoomLevel (1..8) for each column key of columnKeys, "64" when missing or empty; empty when the
// file or the block is missing.
std::string ColumnWidths(const std::filesystem::path& gridSizeDat, std::string_view blockKey,
                         std::string_view columnKeys, int zoomLevel);
void SaveColumnWidths(const std::filesystem::path& gridSizeDat, std::string_view blockKey, std::string_view columnKeys,
                      std::string_view widths, int zoomLevel);

}  // namespace tesma

#pragma once

// An entry of YoteiTable as the program holds it in memory: the grids, the entry clipboard, the
// entry that travels to the entry window, exports and extraction results all use this one record.

#include <array>
#include <cstdint>
#include <string>

namespace tesma {

// One entry as the grids hold it.
struct ItiranType {
  std::int32_t idNo = 0;
  std::int32_t timeline = 0;
  std::string time1, time2;  // decimal without leading zeros, empty when none
  std::array<std::string, 10> koumoku;
  std::array<std::int32_t, 3> select{};
  std::string URL;
  std::string Memo;
  bool marked = false;
};

}  // namespace tesma
